# compare_summaries LOG_A LOG_B PREFIX: compares what two peers logged of the match at the same moments of the room's
# clock (every MatchSummary of each, the first of one with the first of the other, and so on), and fails unless both
# show the same participants at every moment, each car within a little of where the other sees it, and the same lives
# and places at one moment at least. Leaves the summaries beside PREFIX and prints them.
#
# Each line: id lives place car x y z speed resetting. Where both show the same current car, its positions are apart
# on the ground by at most a little more than the way that the car covers while its pose is on the way and its copy
# catches up (half a second at the faster of the two speeds seen); height is left out, as a car that drops into a pit
# falls far faster than it drives. A car that is being replaced just then (a respawn, a switch in a sequence) or put
# back on a spawn point, which its copy follows a moment later, is only named.
#
# Lives and places are on the way as poses are: a place that the owner of a bot changed a few frames before the moment
# has not reached the other peer yet. So they must agree at one moment, not at all; a peer that truly counts otherwise
# disagrees at every moment, a second apart.
compare_summaries() {
    local first=$1 second=$2 prefix=$3
    moments() { grep -o 'MatchSummary gave .*' "$1" | sed 's/^MatchSummary gave //'; }
    moments "$first" >"$prefix.first"
    moments "$second" >"$prefix.second"
    local count
    count=$(wc -l <"$prefix.first")
    [ "$count" -gt 0 ] || { echo "the first peer logged no summary of the match"; return 1; }
    [ "$count" = "$(wc -l <"$prefix.second")" ] ||
        { echo "the first peer logged $count summaries, the second $(wc -l <"$prefix.second")"; return 1; }
    local moment broken=0 agreed=0
    for moment in $(seq 1 "$count"); do
        sed -n "${moment}p" "$prefix.first" | tr ';' '\n' | sed '/^$/d' >"$prefix.first.$moment"
        sed -n "${moment}p" "$prefix.second" | tr ';' '\n' | sed '/^$/d' >"$prefix.second.$moment"
        echo "moment $moment, first:"; cat "$prefix.first.$moment"
        echo "moment $moment, second:"; cat "$prefix.second.$moment"
        # Exits 1 where participants or poses differ, 2 where only lives or places do.
        paste -d' ' "$prefix.first.$moment" "$prefix.second.$moment" | awk -v tolerance=3 -v lag=0.5 '
            NF != 18 { print "the peers list different participants"; bad = 1; next }
            $1 != $10 { print "participant " $1 " on the first is " $10 " on the second"; bad = 1 }
            $2 != $11 || $3 != $12 { print "participant " $1 " has lives " $2 " place " $3 " on the first, " $11 " and " $12 " on the second"; counted = 1 }
            $4 != $13 { print "participant " $1 " shows the car " $4 " on the first and " $13 " on the second"; next }
            $9 == 1 || $18 == 1 { print "participant " $1 " is being reset"; next }
            {
                d = sqrt(($5 - $14) ^ 2 + ($7 - $16) ^ 2)
                speed = $8 > $17 ? $8 : $17
                if (d > tolerance + lag * speed) { print "participant " $1 " is " d " m apart at " speed " m/s"; bad = 1 }
            }
            END { if (NR != 8) { print "there are " NR " participants, not 8"; bad = 1 }; exit bad ? 1 : counted ? 2 : 0 }'
        case $? in
        0) agreed=1 ;;
        2) ;;
        *) broken=1 ;;
        esac
    done
    [ $agreed = 1 ] || echo "the peers show other lives or places at every moment"
    [ $broken = 0 ] && [ $agreed = 1 ]
}
