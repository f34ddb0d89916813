# compare_maps LOG_A LOG_B PREFIX: compares the maps that two peers logged after a match (MapSolidRuns), voxel by
# voxel, and fails unless they differ only where a turret's bullet holed the map. Such a bullet empties a 2 x 2 x 2
# block on the device that fired it alone, and that device logs the block; every other crater is sent, so a voxel
# may differ only inside a block that a bullet of either peer emptied. Leaves its working files beside PREFIX.
compare_maps() {
    local first=$1 second=$2 prefix=$3
    runs() { grep -o 'MapSolidRuns gave .*' "$1" | tail -1 | sed 's/^MapSolidRuns gave //' | tr ';' '\n' | sed '/^$/d'; }
    runs "$first" >"$prefix.first"
    runs "$second" >"$prefix.second"
    cat "$first" "$second" |
        grep -oE "A turret bullet emptied the map's voxels from \([-0-9]+, [-0-9]+, [-0-9]+\) to \([-0-9]+, [-0-9]+, [-0-9]+\)" |
        sed -E 's/.*from \(([^)]*)\) to \(([^)]*)\)/\1 \2/' | tr -d ',' >"$prefix.holes"
    awk -v holes="$prefix.holes" -v firstRuns="$prefix.first" -v secondRuns="$prefix.second" '
        # Marks the voxels of a row "x y a-b c-d ..." as solid for the peer.
        function expand(row, peer,    f, n, i, span, z) {
            n = split(row, f, " ")
            for (i = 3; i <= n; ++i) {
                split(f[i], span, "-")
                for (z = span[1] + 0; z < span[2] + 0; ++z) solid[peer, f[1] " " f[2] " " z] = 1
                if (span[2] + 0 > end) end = span[2] + 0
            }
        }
        function read(file, peer,    line, f) {
            while ((getline line < file) > 0) {
                split(line, f, " ")
                row[peer, f[1] " " f[2]] = line
                rows[f[1] " " f[2]] = 1
                ++count[peer]
            }
        }
        BEGIN {
            read(firstRuns, 1)
            read(secondRuns, 2)
            if (!count[1] || !count[2]) { print "a peer showed no map"; exit 1 }
            while ((getline line < holes) > 0) {
                split(line, f, " ")
                ++nholes
                for (x = f[1]; x <= f[4]; ++x) for (y = f[2]; y <= f[5]; ++y) for (z = f[3]; z <= f[6]; ++z)
                    holed[x " " y " " z] = 1
            }
            for (r in rows) {
                if (row[1, r] == row[2, r]) continue
                expand(row[1, r], 1)
                expand(row[2, r], 2)
                for (z = 0; z < end; ++z) {
                    v = r " " z
                    a = ((1, v) in solid)
                    b = ((2, v) in solid)
                    if (a == b) continue
                    ++differ
                    if (v in holed) continue
                    ++unexplained
                    if (unexplained <= 10)
                        printf "voxel %s is solid on the %s peer alone, and no turret bullet holed it\n", v,
                            a ? "first" : "second"
                }
            }
            printf "the maps differ in %d voxels, %d where no turret bullet holed them; bullets holed the map %d times\n",
                differ, unexplained, nholes
            exit unexplained > 0
        }'
}
