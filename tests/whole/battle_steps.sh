# The steps of a scenario that plays battles as a new player does, by the menu's own buttons. Sourced.

# first_day_steps: a new player's first start, up to the menu with the day's reward collected.
first_day_steps() {
    cat <<'EOF'
wait object MainMenu within 40
wait DailyRewardPopup:Velmoran.EntityWindow.IsCurrentWindow == true within 10
seconds 0.5
click DailyRewardPopup/Window/Answers/Confirm
wait DailyRewardPopup:Velmoran.EntityWindow.IsCurrentWindow == false within 3
seconds 0.5
EOF
}

# coin_purchase_steps: from the menu, the store's first coin pack bought, and the store left again.
coin_purchase_steps() {
    cat <<'EOF'
click Shop/Store
wait CoinsStore:Velmoran.EntityWindow.IsCurrentWindow == true within 5
seconds 0.5
click coinPack01/Buy
seconds 1
key press Escape
wait CoinsStore:Velmoran.EntityWindow.IsCurrentWindow == false within 5
EOF
}

# battle_steps N: the player's N-th battle, from the menu's Start button to its end screen, where the referee calls
# time at the green light and the keys open the padlocks, and back to the menu, where the coins are logged. What a
# new player meets on the way is answered as he would: the welcome offer after the first battle, and the full crate
# slots from the fourth on.
battle_steps() {
    cat <<'EOF'
click Start
wait Match:GameManager.LoadingProgress == 100 within 60
wait Match:GameManager.TimeLeft < 99.9 within 12
call GameplayMonitor:GameplayMonitor.CallTimeUp
wait Match:GameManager.State == EndGameScreen within 8
wait BattlesEndScreen:Holdvane.UI.BattlesEndScreen.AnimationFinished == true within 15
EOF
    (($1 >= 4)) && cat <<'EOF'
wait CrateSlotsFull:Velmoran.EntityWindow.IsCurrentWindow == true within 5
click CrateSlotsFull/Window/Answers/Cancel
wait CrateSlotsFull:Velmoran.EntityWindow.IsCurrentWindow == false within 3
EOF
    cat <<'EOF'
click Prize1
seconds 1
click Prize2
seconds 1
click Prize3
wait BattlesEndScreen:Holdvane.UI.BattlesEndScreen.MenuButtonsActive == true within 5
click BattlesEndScreen/Back
wait MainMenu:Velmoran.UI.UIElement.IsVisible == true within 30
EOF
    (($1 == 1)) && cat <<'EOF'
wait SpecialOfferPopup:Velmoran.EntityWindow.IsCurrentWindow == true within 10
seconds 0.5
click SpecialOfferPopup/Window/Answers/Cancel
wait SpecialOfferPopup:Velmoran.EntityWindow.IsCurrentWindow == false within 3
EOF
    cat <<'EOF'
seconds 1
call Coins/Value:Holdvane.DisplayItemCount.count
EOF
}

# spanish_steps: from the menu to the settings page by its tab, where the player picks Spanish, and back to the play
# page; the choice is kept for the next start.
spanish_steps() {
    cat <<'EOF'
click Tabs/Settings
wait Pages:Holdvane.UI.ScrollRectWindow.SnapIndex == 1 within 5
seconds 1
click Languages/Spanish
wait Right/CurrentLanguage:Velmoran.UI.Label.Shown == "Español" within 3
click Tabs/Play
wait Pages:Holdvane.UI.ScrollRectWindow.SnapIndex == 0 within 5
EOF
}
