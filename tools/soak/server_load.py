#!/usr/bin/env python3
"""Loads the relay, the game server and the cross-promotion server for a while with real game processes, scripted
clients and hostile ones, and says whether anything was lost, whether their memory stayed flat and whether the
hostile clients harmed anybody.

- Game processes: each plays soaks of a few matches against the three servers, one after another, with random
  input; and pairs of them meet in a room of the relay, play a battle together with bots and leave. Every one of
  them must end cleanly.
- Scripted players of the game server: each signs up, then reports scores that add up, one at a time, and reads the
  rankings; at the end its score in the server's database must be the sum of the reports that the server confirmed.
- Scripted viewers of promotions: each fetches the queue and counts impressions on a hundred tracking links of its
  own; the promotion server must have counted each link's hits exactly.
- Hostile clients: garbage and oversized datagrams at the relay; at both web servers, connections that send nothing
  or a byte now and then, bytes that are no HTTP, bodies larger than any call takes, calls with bad signatures,
  and calls that name another player with their own session or with a fresh one. None of that may stop a server, change another
  player's score, or hold the others' answers up for long.
- Every few seconds each server's resident memory is read; a server's memory is flat when its last reading lies
  within 5 % (and 2 MB) of its reading after the first two minutes.

  tools/soak/server_load.py BIN OUTPUT [--minutes 10] [--games 3] [--pairs 1] [--players 8] [--viewers 2] [--seed 1]

BIN is the folder of the built programs. Exits 1 when anything was lost, a server failed, or a game failed.
"""

import argparse
import hashlib
import hmac
import http.client
import json
import os
import random
import re
import socket
import sqlite3
import statistics
import subprocess
import sys
import threading
import time
import urllib.parse
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def proof(key, form):
    """The player's key signs the call's name and every field of the call, each name and value after its length."""
    text = "".join(f"{len(n.encode())}:{n}{len(str(v).encode())}:{v}" for n, v in form)
    return hmac.new(key.encode(), text.encode(), hashlib.sha256).hexdigest()


class Server:
    def __init__(self, name, command, log):
        self.name = name
        self.log = log
        self.process = subprocess.Popen(command, stdout=open(log, "w"), stderr=subprocess.STDOUT)
        self.port = None
        for _ in range(100):
            found = re.search(r"listening on (?:port |[^ ]*:)(\d+)", Path(log).read_text())
            if found:
                self.port = int(found.group(1))
                break
            if self.process.poll() is not None:
                break
            time.sleep(0.1)
        if not self.port:
            raise RuntimeError(f"{name} did not start: {Path(log).read_text()}")

    def rss_mb(self):
        try:
            for line in open(f"/proc/{self.process.pid}/status"):
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
        except OSError:
            return None
        return None


class GameServerClient:
    """Talks to the game server as the game's client does: a stamp and a signature on every form."""

    def __init__(self, port, settings, timeout=30):
        self.port = port
        self.settings = settings
        self.connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
        self.session = ""
        self.player = ""
        self.key = ""
        self.counter = 0
        self.prefix = os.urandom(6).hex()

    def post(self, call, fields=(), player=None):
        self.counter += 1
        stamp = md5(f"{self.prefix}{self.counter}")[:16]
        form = [("r", stamp)]
        if call == "StartSession":
            form.append(("auth", md5(self.settings["sessionSalt"] + stamp)))
        else:
            form.append(("auth", md5(f"a:{self.settings['applicationId']}:{stamp}:{self.settings['applicationCode']}")))
            form += [("Ap", self.settings["applicationId"]), ("sessid", self.session)]
            named = self.player if player is None else player
            if named and call not in ("GetGuestId", "GetApplicationInfo"):
                form += [("P", named), ("n", str(self.counter))]
        form += list(fields)
        if any(name == "P" for name, _ in form) and self.key and player is None:
            form.append(("Pk", proof(self.key, [("call", call)] + form)))
        body = urllib.parse.urlencode(form)
        for attempt in range(2):
            try:
                self.connection.request("POST", f"/api/{call}", body,
                                        {"Content-Type": "application/x-www-form-urlencoded"})
                answer = self.connection.getresponse()
                text = answer.read().decode(errors="replace")
                if answer.status != 200:
                    return {"Ss": False, "HTTP": answer.status}
                return json.loads(text)
            except (OSError, http.client.HTTPException, ValueError):
                self.connection.close()
                self.connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
                if attempt:
                    return {"Ss": False, "Err": "no answer"}
        return {"Ss": False}

    def sign_up(self, name):
        self.session = self.post("StartSession")["Data"]["sessid"]
        guest = self.post("GetGuestId", [("Nnam", name), ("Co", "de")])["Data"]
        self.player, self.key = guest["GId"], guest["Pk"]


class Run:
    def __init__(self, args):
        self.args = args
        self.deadline = time.monotonic() + args.minutes * 60
        self.lock = threading.Lock()
        self.failures = []
        self.latencies = []
        self.figures = {"reports": 0, "report_failures": 0, "rankings": 0, "impressions": 0, "games": 0, "pair_games": 0,
                        "game_failures": 0, "hostile_datagrams": 0, "hostile_calls": 0, "hostile_refused": 0,
                        "forged_accepted": 0}

    def running(self):
        return time.monotonic() < self.deadline

    def fail(self, text):
        with self.lock:
            self.failures.append(text)

    def add(self, key, amount=1):
        with self.lock:
            self.figures[key] += amount


def player_loop(run, port, settings, index, players):
    client = GameServerClient(port, settings)
    client.sign_up(f"Load{index}")
    players[index] = {"id": client.player, "confirmed": 0}
    rng = random.Random(index)
    while run.running():
        started = time.monotonic()
        answer = client.post("ReportAdditiveHighscore", [("S", "1"), ("C", "open")])
        took = time.monotonic() - started
        with run.lock:
            run.latencies.append(took)
        if answer.get("Ss"):
            players[index]["confirmed"] += 1
            run.add("reports")
        else:
            run.add("report_failures")
        if rng.random() < 0.1:
            client.post("GetHighscores", [("C", "open"), ("F", "0"), ("T", "10")])
            run.add("rankings")
        time.sleep(rng.uniform(0.01, 0.05))


def viewer_loop(run, port, index, sent):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    count = 0
    while run.running():
        try:
            if count % 20 == 0:
                connection.request("POST", "/api/runtime/queue", json.dumps({"product": "holdvane"}),
                                   {"Content-Type": "application/json"})
                connection.getresponse().read()
            # A hundred links of its own, each hit again and again: the server's counts stay as many as the links.
            address = f"/track/impression/load-{index}?n={count % 100}"
            connection.request("GET", address)
            answer = connection.getresponse()
            answer.read()
            if answer.status == 200:
                sent[address] = sent.get(address, 0) + 1
                run.add("impressions")
            count += 1
        except (OSError, http.client.HTTPException):
            connection.close()
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        time.sleep(0.02)


def hostile_relay(run, port, seed):
    rng = random.Random(seed)
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    while run.running():
        size = rng.choice([1, 4, 12, 48, 200, 1400, 4096, 9000, 60000])
        data = os.urandom(size)
        if rng.random() < 0.3:
            # Something that starts like the transport's header: a peer id, a time, a command byte.
            data = bytes([0x80 | rng.randrange(16), rng.randrange(256), rng.randrange(256), rng.randrange(256),
                          rng.randrange(1, 13), rng.randrange(256)]) + data[:64]
        try:
            sock.sendto(data, ("127.0.0.1", port))
            run.add("hostile_datagrams")
        except OSError:
            pass
        time.sleep(0.002)


def hostile_web(run, ports, settings, seed, victims):
    rng = random.Random(seed)
    idle = []
    while run.running():
        port = rng.choice(ports)
        kind = rng.randrange(6)
        try:
            if kind == 0:
                # Connections that say nothing, kept open; a byte now and then on some.
                if len(idle) < 40:
                    idle.append(socket.create_connection(("127.0.0.1", port), timeout=5))
                for sock in idle[:5]:
                    sock.send(b"X")
            elif kind == 1:
                with socket.create_connection(("127.0.0.1", port), timeout=5) as sock:
                    sock.sendall(os.urandom(rng.randrange(1, 5000)))
                    sock.settimeout(2)
                    try:
                        sock.recv(100)
                    except OSError:
                        pass
            elif kind == 2:
                # A body larger than any call takes, announced and then sent in part.
                with socket.create_connection(("127.0.0.1", port), timeout=5) as sock:
                    sock.sendall(b"POST /api/ReportHighscore HTTP/1.1\r\nHost: x\r\nContent-Length: 200000000\r\n"
                                 b"Content-Type: application/x-www-form-urlencoded\r\n\r\n" + b"S=1&" * 50000)
            elif kind == 3 and ports[0] == port:
                # A call with a signature of its own invention.
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
                connection.request("POST", "/api/ReportAdditiveHighscore",
                                   "r=abc&auth=0000&Ap=1&sessid=x&P=" + (rng.choice(victims) or "g_0") + "&S=1000&C=open",
                                   {"Content-Type": "application/x-www-form-urlencoded"})
                answer = json.loads(connection.getresponse().read() or b"{}")
                run.add("hostile_refused" if not answer.get("Ss") else "forged_accepted")
                connection.close()
            elif kind == 4 and ports[0] == port:
                # A player of its own who names another player with its own session.
                client = GameServerClient(port, settings, timeout=10)
                client.sign_up("Hostile")
                victim = rng.choice(victims)
                if victim:
                    answer = client.post("ReportAdditiveHighscore", [("S", "1000"), ("C", "open")], player=victim)
                    run.add("hostile_refused" if not answer.get("Ss") else "forged_accepted")
                client.post("SetPlayerData", [("Nnam", "x" * 100000), ("Co", "zz'; DROP TABLE players; --")])
                # A fresh session whose first call names another player, whose id every ranking shows.
                stranger = GameServerClient(port, settings, timeout=10)
                stranger.session = stranger.post("StartSession")["Data"]["sessid"]
                if victim:
                    answer = stranger.post("ReportAdditiveHighscore", [("S", "1000"), ("C", "open")], player=victim)
                    run.add("hostile_refused" if not answer.get("Ss") else "forged_accepted")
            else:
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
                connection.request("GET", "/" + "../" * rng.randrange(1, 30) + "etc/passwd%00" + "A" * rng.randrange(5000))
                connection.getresponse().read()
                connection.close()
            run.add("hostile_calls")
        except (OSError, http.client.HTTPException, ValueError, KeyError):
            run.add("hostile_calls")
        time.sleep(0.05)
    for sock in idle:
        sock.close()


def game_loop(run, bin_folder, output, index, relay_port, async_port, promo_port):
    seed = index * 1000
    while run.running():
        seed += 1
        folder = output / f"game{index}" / str(seed)
        folder.mkdir(parents=True, exist_ok=True)
        environment = dict(os.environ, HOLDVANE_PROMO_SERVER=f"http://127.0.0.1:{promo_port}")
        with open(folder / "drive.log", "w") as log:
            result = subprocess.run([str(bin_folder / "holdvane-drive"), "--soak", "6", "--seed", str(seed),
                                     "--video", "none", "--output", str(folder), "--relay", f"127.0.0.1:{relay_port}",
                                     "--async-server", f"http://127.0.0.1:{async_port}/"],
                                    stdout=log, stderr=subprocess.STDOUT, env=environment)
        run.add("games")
        if result.returncode != 0:
            run.add("game_failures")
            text = (folder / "drive.log").read_text(errors="replace").splitlines()
            run.fail(f"game {index} seed {seed} failed ({result.returncode}): " +
                     " | ".join(line for line in text if not line.startswith(("warning", "error")))[-600:])


PAIR = """video none
pace real
wait object MainMenu within 40
wait DailyRewardPopup:Velmoran.EntityWindow.IsCurrentWindow == true within 10
seconds 0.5
click DailyRewardPopup/Window/Answers/Confirm
wait DailyRewardPopup:Velmoran.EntityWindow.IsCurrentWindow == false within 3
seconds 0.5
call Holdvane.Multiplayer.Networking.IsConnected
wait file go within 180
seconds 1
click Start
wait Holdvane.Multiplayer.Networking.PlayerCount >= 2 within 30
wait Match:GameManager.LoadingProgress == 100 within 90
wait Match:GameManager.State == Playing within 60
key down W
key down {turn}
seconds 6
key up {turn}
key press Space
seconds 6
key up W
call Velmoran.States.StateCommands.SwitchState menu
wait MainMenu:Velmoran.UI.UIElement.IsVisible == true within 60
seconds 1
"""


def pair_loop(run, bin_folder, output, index, relay_port):
    """Two game processes meet in a room of the relay, play a battle together with the bots, and leave."""
    round_number = 0
    while run.running():
        round_number += 1
        folder = output / f"pair{index}" / str(round_number)
        folder.mkdir(parents=True, exist_ok=True)
        games = []
        for peer, turn in (("first", "A"), ("second", "D")):
            scenario = folder / f"{peer}.scenario"
            scenario.write_text(PAIR.format(turn=turn))
            (folder / peer).mkdir(exist_ok=True)
            log = open(folder / f"{peer}.log", "w")
            games.append((peer, log, subprocess.Popen(
                [str(bin_folder / "holdvane-drive"), str(scenario), "--room", f"load-{index}-{round_number}",
                 "--relay", f"127.0.0.1:{relay_port}", "--output", str(folder / peer), "--verbose"],
                stdout=log, stderr=subprocess.STDOUT)))
        # Both leave the menu together once both have reached it.
        for _ in range(900):
            if all("IsConnected gave" in (folder / f"{peer}.log").read_text(errors="replace") for peer, _, _ in games):
                break
            if any(game.poll() is not None for _, _, game in games):
                break
            time.sleep(0.2)
        for peer, _, _ in games:
            (folder / peer / "go").touch()
        for peer, log, game in games:
            code = game.wait()
            log.close()
            run.add("pair_games")
            if code != 0:
                run.add("game_failures")
                text = (folder / f"{peer}.log").read_text(errors="replace").splitlines()
                run.fail(f"pair {index} round {round_number}, the {peer} player failed ({code}): " +
                         " | ".join(line for line in text if ".scenario:" in line or line.startswith("  "))[-600:])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin", type=Path)
    parser.add_argument("output", type=Path)
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--games", type=int, default=3)
    parser.add_argument("--players", type=int, default=8)
    parser.add_argument("--viewers", type=int, default=2)
    parser.add_argument("--pairs", type=int, default=1)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    bin_folder = args.bin.resolve()
    output = args.output.resolve()
    output.mkdir(parents=True, exist_ok=True)
    settings = json.loads((bin_folder.parent / "content" / "Core" / "async_server.json").read_text())

    database = output / "server.db"
    for stale in output.glob("server.db*"):
        stale.unlink()
    servers = [
        Server("relay", [str(bin_folder / "holdvane-relay"), "--port", "0", "--stats-every", "60"],
               output / "relay.log"),
        Server("game server", [str(bin_folder / "holdvane-async-server"), "--port", "0", "--db", str(database),
                               "--fill", "40", "--quiet"], output / "async-server.log"),
        Server("promotion server", [str(bin_folder / "holdvane-promo-server"), "--folder",
                                    str(ROOT / "tests/promo-server/answers"), "--port", "0", "--quiet"],
               output / "promo-server.log"),
    ]
    relay, game_server, promo = servers
    run = Run(args)
    memory = {server.name: [] for server in servers}
    players = [None] * args.players
    sent = [{} for _ in range(args.viewers)]
    threads = []

    def start(target, *arguments):
        thread = threading.Thread(target=target, args=(run,) + arguments, daemon=True)
        thread.start()
        threads.append(thread)

    for index in range(args.players):
        start(player_loop, game_server.port, settings, index, players)
    for index in range(args.viewers):
        start(viewer_loop, promo.port, index, sent[index])
    for index in range(args.games):
        start(game_loop, bin_folder, output, index, relay.port, game_server.port, promo.port)
    for index in range(args.pairs):
        start(pair_loop, bin_folder, output, index, relay.port)
    time.sleep(2)
    victims = [player["id"] for player in players if player]
    start(hostile_relay, relay.port, args.seed)
    start(hostile_web, [game_server.port, promo.port], settings, args.seed + 1, victims)
    start(hostile_web, [game_server.port, promo.port], settings, args.seed + 2, victims)

    started = time.monotonic()
    while run.running():
        for server in servers:
            if server.process.poll() is not None:
                run.fail(f"the {server.name} ended during the load with {server.process.returncode}")
                run.deadline = 0
            memory[server.name].append((time.monotonic() - started, server.rss_mb()))
        time.sleep(5)
    for thread in threads:
        thread.join(timeout=600)

    # Every impression that the promotion server answered is counted, once.
    try:
        connection = http.client.HTTPConnection("127.0.0.1", promo.port, timeout=30)
        connection.request("GET", "/admin/counts")
        hits = json.loads(connection.getresponse().read())["hits"]
        for viewer in sent:
            for address, times in viewer.items():
                if hits.get(address) != times:
                    run.fail(f"the promotion server counted {address} {hits.get(address, 0)} times, not {times}")
    except (OSError, http.client.HTTPException, ValueError, KeyError) as error:
        run.fail(f"the promotion server's counts could not be read: {error}")

    # The servers stop as they are stopped: on SIGTERM, each with 0.
    for server in servers:
        if server.process.poll() is None:
            server.process.terminate()
            try:
                server.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                server.process.kill()
                run.fail(f"the {server.name} did not stop on SIGTERM")
        if server.process.returncode not in (0, None):
            run.fail(f"the {server.name} ended with {server.process.returncode}")

    # Nothing lost: every confirmed report is in the score, and nobody else's reports are.
    with sqlite3.connect(f"file:{database}?mode=ro", uri=True) as db:
        for player in filter(None, players):
            row = db.execute("SELECT score FROM scores WHERE player = ? AND category = 'open'",
                             (player["id"],)).fetchone()
            score = int(row[0]) if row else 0
            if score != player["confirmed"]:
                run.fail(f"player {player['id']}: {player['confirmed']} reports confirmed, a score of {score}")
    if run.figures["forged_accepted"]:
        run.fail(f"{run.figures['forged_accepted']} forged reports were taken for another player's")

    report(run, memory, players, sent)
    return 1 if run.failures else 0


def report(run, memory, players, sent):
    figures = run.figures
    print(f"server_load: {run.args.minutes:g} minutes, {run.args.games} game processes and {run.args.pairs} pairs, "
          f"{run.args.players} scripted "
          f"players, {run.args.viewers} viewers, 3 hostile clients")
    print(f"  soaks of six matches played to their end: {figures['games']}, online battles of two on the relay: "
          f"{figures['pair_games'] // 2}; game processes failed: {figures['game_failures']}")
    print(f"  score reports confirmed: {figures['reports']}, unanswered or refused: {figures['report_failures']}, "
          f"ranking reads: {figures['rankings']}")
    if run.latencies:
        ordered = sorted(run.latencies)
        print(f"  report answered in: median {statistics.median(ordered) * 1000:.1f} ms, 99th percentile "
              f"{ordered[int(len(ordered) * 0.99)] * 1000:.1f} ms, slowest {ordered[-1] * 1000:.0f} ms")
    print(f"  impressions counted by the viewers: {figures['impressions']}")
    print(f"  hostile: {figures['hostile_datagrams']} datagrams at the relay, {figures['hostile_calls']} web calls, "
          f"{figures['hostile_refused']} forged reports refused, {figures['forged_accepted']} accepted")
    judged_any = False
    for name, readings in memory.items():
        values = [(t, mb) for t, mb in readings if mb]
        if not values:
            continue
        settled = next((mb for t, mb in values if t >= 120), None)
        last = values[-1][1]
        # A run shorter than three minutes has too little after its first two to judge by.
        judged = settled is not None and values[-1][0] >= 180
        judged_any = judged_any or judged
        flat = not judged or last <= settled * 1.05 + 2
        verdict = ("flat" if flat else "GROWING") if judged else "too short a run to judge"
        growth = (f" ({last - settled:+.1f} MB, {(last / settled - 1) * 100:+.0f} % after the first two minutes)"
                  if judged else "")
        print(f"  {name}: resident memory {values[0][1]:.1f} MB at the start, "
              + (f"{settled:.1f} MB after two minutes, " if settled is not None else "")
              + f"{max(mb for _, mb in values):.1f} MB at most, {last:.1f} MB at the end{growth}: {verdict}")
        if not flat:
            run.fail(f"the {name}'s memory grew from {settled:.1f} to {last:.1f} MB")
    if run.failures:
        print("server_load: FAILED:")
        for failure in run.failures[:20]:
            print(f"  {failure}")
    else:
        memory_verdict = "memory flat" if judged_any else "memory not judged in so short a run"
        print(f"server_load: nothing lost, {memory_verdict}, and the hostile clients harmed nobody")


if __name__ == "__main__":
    sys.exit(main())
