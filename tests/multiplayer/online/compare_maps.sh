# compare_maps LOG_A LOG_B PREFIX: compares the maps that two peers logged after a match (MapChunkSummary), chunk by
# chunk, and fails unless they differ only where a turret's bullet struck. Such a bullet empties a 2 x 2 x 2 block on
# the device that fired it alone: the block of the voxels at p - 1 and p on each axis, where p is the voxel struck.
# Every other crater is sent, so a chunk may differ only where a bullet of either peer struck. The map lies at the
# origin with voxels of one metre. Leaves its working files beside PREFIX.
compare_maps() {
    local first=$1 second=$2 prefix=$3
    chunks() { grep -o 'MapChunkSummary gave .*' "$1" | tail -1 | sed 's/^MapChunkSummary gave //' | tr ';' '\n' | sed '/^$/d'; }
    chunks "$first" >"$prefix.first"
    chunks "$second" >"$prefix.second"
    cat "$first" "$second" | grep -oE '^\([-0-9.e]+, [-0-9.e]+, [-0-9.e]+\)  \([0-9]+, [0-9]+, [0-9]+\)$' |
        tr -d '(),' >"$prefix.strikes"
    paste -d' ' "$prefix.first" "$prefix.second" | awk -v strikes="$prefix.strikes" '
        function floor(v) { return v == int(v) || v > 0 ? int(v) : int(v) - 1 }
        NR == 1 {
            if (NF != 6 || $1 != $4 || $2 != $5 || $3 != $6) { print "the peers show maps of different chunks"; bad = 1; exit }
            size[1] = $1; size[2] = $2; size[3] = $3
            while ((getline line < strikes) > 0) {
                split(line, f, " ")
                # A bullet that struck a prop holed the voxels of the prop, which lie off the grid of the map.
                onMap = 1
                for (a = 1; a <= 3; ++a) {
                    p[a] = floor(f[a])
                    if (p[a] % size[a] != f[a + 3] % size[a]) onMap = 0
                }
                if (!onMap) continue
                ++nstrikes
                for (dx = -1; dx <= 0; ++dx) for (dy = -1; dy <= 0; ++dy) for (dz = -1; dz <= 0; ++dz)
                    struck[floor((p[1] + dx) / size[1]) " " floor((p[2] + dy) / size[2]) " " floor((p[3] + dz) / size[3])] = 1
            }
            next
        }
        NF != 8 || $1 != $5 || $2 != $6 || $3 != $7 { print "the peers list the chunks differently"; bad = 1; exit }
        $4 != $8 {
            ++differ
            if (!(($1 " " $2 " " $3) in struck)) { print "chunk " $1 " " $2 " " $3 " differs where no turret bullet struck"; bad = 1 }
        }
        END {
            if (NR < 2) { print "a peer showed no map"; bad = 1 }
            printf "the maps differ in %d chunks; turret bullets struck the map %d times\n", differ, nstrikes
            exit bad
        }'
}
