# compare_summaries LOG_A LOG_B PREFIX: compares what two peers logged of the match at one moment of the room's clock
# (the last MatchSummary of each), and fails unless both show the same participants with the same lives and places,
# each car within a little of where the other sees it. Leaves the summaries beside PREFIX and prints them.
#
# Each line: id lives place car x y z speed resetting. Where both show the same current car, its positions are apart
# on the ground by at most a little more than the way that the car covers while its pose is on the way and its copy
# catches up (half a second at the faster of the two speeds seen); height is left out, as a car that drops into a pit
# falls far faster than it drives. A car that is being replaced just then (a respawn, a switch in a sequence) or put
# back on a spawn point, which its copy follows a moment later, is only named.
compare_summaries() {
    local first=$1 second=$2 prefix=$3
    summary() { grep -o 'MatchSummary gave .*' "$1" | tail -1 | sed 's/^MatchSummary gave //' | tr ';' '\n' | sed '/^$/d'; }
    summary "$first" >"$prefix.first"
    summary "$second" >"$prefix.second"
    echo "first:";  cat "$prefix.first"
    echo "second:"; cat "$prefix.second"
    paste -d' ' "$prefix.first" "$prefix.second" | awk -v tolerance=3 -v lag=0.5 '
        NF != 18 { print "the peers list different participants"; bad = 1; next }
        $1 != $10 { print "participant " $1 " on the first is " $10 " on the second"; bad = 1 }
        $2 != $11 || $3 != $12 { print "participant " $1 " has lives " $2 " place " $3 " on the first, " $11 " and " $12 " on the second"; bad = 1 }
        $4 != $13 { print "participant " $1 " shows the car " $4 " on the first and " $13 " on the second"; next }
        $9 == 1 || $18 == 1 { print "participant " $1 " is being reset"; next }
        {
            d = sqrt(($5 - $14) ^ 2 + ($7 - $16) ^ 2)
            speed = $8 > $17 ? $8 : $17
            if (d > tolerance + lag * speed) { print "participant " $1 " is " d " m apart at " speed " m/s"; bad = 1 }
        }
        END { if (NR != 8) { print "there are " NR " participants, not 8"; bad = 1 }; exit bad }'
}
