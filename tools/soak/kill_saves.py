#!/usr/bin/env python3
"""Kills the game with SIGKILL at random moments while it plays and saves, and checks every start after a kill.

Each lane keeps one player's data folder. A round starts the game on it, which plays the menu, buys coins in the
store, plays a match to its end screen, looks in the garage and, with the game server answering, takes its player id
from the server; the game is killed at a random moment of that. Then a start of the game that goes no further than
the menu reads the folder and quits as a player quits, and the round fails when:

- that start fails, or logs that a file of the player's was damaged, broken or could not be read;
- a file is left that nobody will take up: a half-written file after the start that should have cleared it, a file
  moved aside as broken, a journal of the store;
- a stored file cannot be read back whole (each JSON file parses, the store passes its integrity check);
- what an earlier start read back is lost: the coins only ever grow in this play, and the player's server id,
  once given, stays.

  tools/soak/kill_saves.py BIN OUTPUT [--kills 1000] [--lanes 3] [--seed 1]

BIN is the folder of the built programs. Plays rounds until that many kills have come; a round whose play ended before its kill checks the start after it
too. Prints the figures at the end; exits 1 on the first failed round.
"""

import argparse
import json
import os
import random
import re
import signal
import sqlite3
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

HERE = Path(__file__).resolve().parent

# Lines in which the game says that something of the player's could not be read or was set aside.
DAMAGE = re.compile(r"damaged|broken|cannot be read|could not be read|not valid|invalid data|Failed to load",
                    re.IGNORECASE)
# Names that a finished start leaves nowhere in the player's folder.
STRAY = re.compile(r"\.partial$|\.part$|\.broken-|-journal$|\.tmp$")

WORK = """video none
wait object MainMenu within 40
seconds 1
call Velmoran.UI.UICommands.HideWindow DailyRewardPopup
seconds {pause}
click Shop/Store
wait CoinsStore:Velmoran.EntityWindow.IsCurrentWindow == true within 5
seconds 0.5
click coinPack01/Buy
seconds 1
key press Escape
wait CoinsStore:Velmoran.EntityWindow.IsCurrentWindow == false within 5
call GameRulesCommands.SetGameModeType DeathMatch
call GameplayCommands.UseLevel Single_DeathMatch/level18
call Velmoran.States.StateCommands.SwitchState gameplay
wait Match:GameManager.LoadingProgress == 100 within 30
call Match:GameManager.SetState Playing
seconds 2
call GameplayMonitor:GameplayMonitor.CallTimeUp
wait Match:GameManager.State == EndGameScreen within 6
wait BattlesEndScreen:Holdvane.UI.BattlesEndScreen.AnimationFinished == true within 15
seconds 1
call Velmoran.States.StateCommands.SwitchState menu
wait object MainMenu within 30
seconds 2
call Velmoran.UI.UICommands.ShowWindow PlayGarage
seconds 1
call Velmoran.UI.UICommands.HideWindow PlayGarage
seconds 2
"""

CHECK = """video none
wait object MainMenu within 40
seconds 1
call Coins/Value:Holdvane.DisplayItemCount.count
"""


class RoundFailure(Exception):
    pass


def stray_files(folder):
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*") if p.is_file() and STRAY.search(p.name))


def read_back(folder):
    """Every file that the game keeps, read back whole; the store's values that must not be lost."""
    for path in folder.rglob("*.json"):
        try:
            json.loads(path.read_text(encoding="utf-8"))
        except (OSError, ValueError) as error:
            raise RoundFailure(f"{path}: cannot be read back: {error}")
    store = folder / "preferences.db"
    if not store.exists():
        raise RoundFailure(f"{store}: missing after a start")
    try:
        with sqlite3.connect(f"file:{store}?mode=ro", uri=True) as db:
            answer = db.execute("PRAGMA integrity_check").fetchone()[0]
            if answer != "ok":
                raise RoundFailure(f"{store}: the integrity check says {answer}")
    except sqlite3.Error as error:
        raise RoundFailure(f"{store}: cannot be read back: {error}")


def player_id(folder):
    file = folder / "GamesPlatform" / "player.txt"
    # Its first line is the games platform's player; the achievements follow.
    return file.read_text(encoding="utf-8").split("\n", 1)[0].strip() if file.exists() else None


def run_check(bin_folder, lane, args_server):
    log = lane["folder"] / "check.log"
    with open(log, "w") as out:
        result = subprocess.run([str(bin_folder / "holdvane-drive"), str(lane["check"]), "--data-dir",
                                 str(lane["data"]), "--output", str(lane["folder"] / "out"), "--verbose"]
                                + args_server, stdout=out, stderr=subprocess.STDOUT, timeout=120)
    text = log.read_text(errors="replace")
    if result.returncode != 0:
        raise RoundFailure(f"the start after the kill failed ({result.returncode}); see {log}:\n" +
                           "\n".join(text.splitlines()[-8:]))
    damaged = [line for line in text.splitlines() if DAMAGE.search(line) and not line.startswith(lane["check"].name)]
    if damaged:
        raise RoundFailure(f"the start after the kill found damage; see {log}:\n  " + "\n  ".join(damaged[:5]))
    coins = re.findall(r"DisplayItemCount\.count gave (\d+)", text)
    if not coins:
        raise RoundFailure(f"the start after the kill showed no coins; see {log}")
    return int(coins[-1])


def one_round(bin_folder, lane, rng, figures, args_server):
    work_log = lane["folder"] / "work.log"
    started = time.monotonic()
    with open(work_log, "w") as out:
        game = subprocess.Popen([str(bin_folder / "holdvane-drive"), str(lane["work"]), "--data-dir",
                                 str(lane["data"]), "--output", str(lane["folder"] / "out"), "--verbose"]
                                + args_server, stdout=out, stderr=subprocess.STDOUT)
        delay = rng.uniform(0.05, lane["span"])
        try:
            game.wait(timeout=delay)
            figures["finished"] += 1
            killed = False
        except subprocess.TimeoutExpired:
            os.kill(game.pid, signal.SIGKILL)
            game.wait()
            figures["kills"] += 1
            killed = True
    figures["work_seconds"] += time.monotonic() - started
    text = work_log.read_text(errors="replace")
    if killed:
        # The game logs each container's saves under way as they begin and end: a kill with one still open struck
        # a save.
        open_saves = re.findall(r"Set save status of '[^']*' to '(?:true|false)'\. Total '(\d+)'", text)
        figures["during_saves"] += bool(open_saves) and open_saves[-1] != "0"
    figures["saves_seen"] += text.count("Data saved.")
    figures["partials_left"] += len([s for s in stray_files(lane["data"]) if s.endswith(".partial")])

    coins = run_check(bin_folder, lane, args_server)
    strays = stray_files(lane["data"])
    if strays:
        raise RoundFailure(f"files left in {lane['data']} after a start: {', '.join(strays)}")
    read_back(lane["data"])
    if coins < lane["coins"]:
        raise RoundFailure(f"the coins fell from {lane['coins']} to {coins} in {lane['data']}: a save was lost")
    lane["coins"] = coins
    ident = player_id(lane["data"])
    if lane["player"] and ident != lane["player"]:
        raise RoundFailure(f"the player's id changed from {lane['player']} to {ident} in {lane['data']}")
    lane["player"] = lane["player"] or ident


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin", type=Path)
    parser.add_argument("output", type=Path)
    parser.add_argument("--kills", type=int, default=1000)
    parser.add_argument("--lanes", type=int, default=3)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    bin_folder = args.bin.resolve()
    output = args.output.resolve()
    output.mkdir(parents=True, exist_ok=True)

    server_log = open(output / "async-server.log", "w")
    server = subprocess.Popen([str(bin_folder / "holdvane-async-server"), "--port", "0", "--db",
                               str(output / "server.db")], stdout=server_log, stderr=subprocess.STDOUT)
    try:
        port = None
        for _ in range(100):
            found = re.search(r"listening on [^ ]*:(\d+)", (output / "async-server.log").read_text())
            if found:
                port = found.group(1)
                break
            time.sleep(0.1)
        if not port:
            print("kill_saves: the game server did not start", file=sys.stderr)
            return 1
        args_server = ["--async-server", f"http://127.0.0.1:{port}/"]
        return play(args, bin_folder, output, args_server)
    finally:
        server.terminate()
        server.wait()


def play(args, bin_folder, output, args_server):
    rng = random.Random(args.seed)
    lanes = []
    for number in range(args.lanes):
        folder = output / f"lane{number}"
        (folder / "data").mkdir(parents=True, exist_ok=True)
        work = folder / "work.scenario"
        work.write_text(WORK.format(pause=rng.choice(["0.5", "1", "1.5"])))
        check = folder / "check.scenario"
        check.write_text(CHECK)
        lanes.append({"folder": folder, "data": folder / "data", "work": work, "check": check, "coins": 0,
                      "player": None, "span": 0.0})
    figures = {"kills": 0, "finished": 0, "during_saves": 0, "saves_seen": 0, "partials_left": 0,
               "work_seconds": 0.0}

    # One whole round first measures how long the play lasts, so that the kills fall across all of it.
    for lane in lanes:
        lane["span"] = 1e9
        started = time.monotonic()
        one_round(bin_folder, lane, rng, figures, args_server)
        lane["span"] = (time.monotonic() - started) * 1.1
    figures = {key: 0 if key != "work_seconds" else 0.0 for key in figures}

    # Lanes run side by side, each one round at a time; the first failure stops them all.
    per_lane = [args.kills // args.lanes + (1 if n < args.kills % args.lanes else 0) for n in range(args.lanes)]
    seeds = [rng.randrange(1 << 30) for _ in lanes]
    lane_figures = [dict(figures) for _ in lanes]

    stop = threading.Event()

    def run_lane(index):
        lane_rng = random.Random(seeds[index])
        # A round whose play ended before its kill came still checks the start after it, but only kills count.
        while lane_figures[index]["kills"] < per_lane[index]:
            if stop.is_set():
                return
            try:
                one_round(bin_folder, lanes[index], lane_rng, lane_figures[index], args_server)
            except Exception:
                stop.set()
                raise

    started = time.monotonic()
    failure = None
    with ThreadPoolExecutor(max_workers=args.lanes) as pool:
        for future in [pool.submit(run_lane, n) for n in range(args.lanes)]:
            try:
                future.result()
            except (RoundFailure, subprocess.TimeoutExpired) as error:
                failure = failure or str(error)
    for partial in lane_figures:
        for key, value in partial.items():
            figures[key] += value
    rounds = figures["kills"] + figures["finished"]
    print(f"kill_saves: {rounds} rounds in {time.monotonic() - started:.0f} s on {args.lanes} lanes, seed {args.seed}")
    print(f"  killed: {figures['kills']}, played to the end before the kill came: {figures['finished']}")
    print(f"  kills that struck a save under way: {figures['during_saves']}")
    print(f"  half-written files left by kills, cleared by the next start: {figures['partials_left']}")
    print(f"  saved games written before the kills: {figures['saves_seen']}")
    print(f"  coins read back in the end: {', '.join(str(lane['coins']) for lane in lanes)}")
    if failure:
        print(f"kill_saves: FAILED: {failure}")
        return 1
    print("kill_saves: every start read every file; nothing was lost and no stray file was left")
    return 0


if __name__ == "__main__":
    sys.exit(main())
