#!/bin/bash
# The player's car model cut in half in the game's files: the menu says that a file of the game is damaged and how to
# mend it, in words that fit its window, rather than showing a car of four wheels without a word; the battle then
# plays on, and the notice is not given twice. A player who reads the game in Spanish reads the notice in Spanish.
# Usage: damaged_car_model.sh DRIVE CONTENT OUTPUT
set -u
drive=$1 content=$2 output=$3
rm -rf "$output"
mkdir -p "$output"
cp -r "$content" "$output/content"
model=$output/content/Voxels/Cars/StarterCoupe.voxmodel
head -c $(($(wc -c <"$model") / 2)) "$model" >"$model.cut" && mv "$model.cut" "$model"
cat >"$output/play.scenario" <<'SCENARIO'
size 1280x720
wait object MainMenu within 40
wait MessageDialog1/Window/Title:Text.text == "Game files are damaged" within 20
expect MessageDialog1/Window/Body:Text.text == "The model \"StarterCoupe\" cannot be read, so it is left out of the picture. Reinstall the game to mend it."
seconds 1
screenshot notice.png
click MessageDialog1/Window/Answers/Confirm
wait MessageDialog1:Velmoran.UI.UIElement.IsHidden == true within 3
wait DailyRewardPopup:Velmoran.EntityWindow.IsCurrentWindow == true within 10
seconds 0.5
click DailyRewardPopup/Window/Answers/Confirm
wait DailyRewardPopup:Velmoran.EntityWindow.IsCurrentWindow == false within 3
seconds 0.5
click Start
wait Match:GameManager.LoadingProgress == 100 within 60
wait Match:GameManager.TimeLeft < 97 within 12
expect MessageDialog1:Velmoran.UI.UIElement.IsHidden == true
screenshot match.png
SCENARIO
"$drive" "$output/play.scenario" --content "$output/content" --output "$output/run" --verbose >"$output/play.log" 2>&1 ||
    { echo "the damaged car model was not told of:"; grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/play.log" | tail -4; exit 1; }

# A player who reads the game in Spanish is told in Spanish: he picks it in the settings while the game's files are
# whole, and the next start with the damaged model tells him.
source "$(dirname "$0")/battle_steps.sh"
{
    echo 'video none'
    first_day_steps
    spanish_steps
} >"$output/spanish.scenario"
"$drive" "$output/spanish.scenario" --content "$content" --data-dir "$output/spanish-data" --output "$output/spanish-run" \
    --verbose >"$output/spanish.log" 2>&1 ||
    { echo "Spanish could not be picked:"; grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/spanish.log" | tail -4; exit 1; }
cat >"$output/told.scenario" <<'SCENARIO'
size 1280x720
wait object MainMenu within 40
wait MessageDialog1/Window/Title:Text.text == "Los archivos del juego están dañados" within 20
expect MessageDialog1/Window/Body:Text.text == "No se puede leer el modelo \"StarterCoupe\", así que no aparece en la imagen. Reinstala el juego para repararlo."
expect MessageDialog1/Window/Answers/Confirm/Label:Text.text == "Aceptar"
seconds 1
screenshot notice.png
SCENARIO
"$drive" "$output/told.scenario" --content "$output/content" --data-dir "$output/spanish-data" \
    --output "$output/told-run" --verbose >"$output/told.log" 2>&1 ||
    { echo "the damaged car model was not told of in Spanish:"; grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/told.log" | tail -4; exit 1; }
