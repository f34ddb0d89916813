# Reads the "CarPoses at TIME gave id remote x y z;..." lines of one peer and tells how smoothly the cars of the
# other peers are drawn. A car drawn smoothly moves each frame about as far as its speed takes it in that frame; one
# that stops and then jumps after each pose that arrives moves nothing in some frames and several times as far in
# others. So a frame counts as a jump when the car moved more than twice the way of its speed (averaged over a
# quarter second each side) and 2 cm more. Moves of over 5 m in one frame are respawns, and cars slower than 2 m/s
# are left out, as their steps are too short to tell. Height is left out, as a car may drop.
# Prints "frames N jumps J worst W" for the remote cars: W is the largest step against the expected one.
BEGIN { FS = " " }
{
    line = $0
    sub(/.*CarPoses at /, "", line)
    time = line + 0
    sub(/^[^ ]+ gave /, "", line)
    count = split(line, cars, ";")
    for (c = 1; c <= count; ++c) {
        if (split(cars[c], f, " ") != 5 || f[2] != 1) continue
        e = f[1]
        k = ++n[e]
        t[e, k] = time; x[e, k] = f[3]; z[e, k] = f[5]
    }
}
END {
    half = 0.25
    for (e in n) {
        # step[k]: ground distance from frame k - 1 to frame k
        for (k = 2; k <= n[e]; ++k) step[e, k] = sqrt((x[e, k] - x[e, k - 1]) ^ 2 + (z[e, k] - z[e, k - 1]) ^ 2)
        lo = 2; hi = 1; path = 0
        for (k = 2; k <= n[e]; ++k) {
            while (hi < n[e] && t[e, hi + 1] <= t[e, k] + half) { ++hi; if (step[e, hi] < 5) path += step[e, hi] }
            while (lo <= hi && t[e, lo] < t[e, k] - half) { if (step[e, lo] < 5) path -= step[e, lo]; ++lo }
            span = t[e, hi] - t[e, lo > 2 ? lo - 1 : 1]
            dt = t[e, k] - t[e, k - 1]
            if (span <= 0 || dt <= 0 || step[e, k] >= 5) continue
            speed = path / span
            if (speed < 2) continue
            ++frames
            expected = speed * dt
            ratio = step[e, k] / expected
            if (ratio > worst) worst = ratio
            if (step[e, k] > 2 * expected + 0.02) ++jumps
        }
    }
    printf "frames %d jumps %d worst %.1f\n", frames, jumps, worst
}
