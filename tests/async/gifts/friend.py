#!/usr/bin/env python3
"""A friend of the game's player on the test server, as another game would be: signs up as "Mara", becomes the
player's friend and sends him a gift and a request for one.
Usage: friend.py SETTINGS PORT PLAYER"""
import hashlib
import json
import sys
import urllib.parse
import urllib.request

settings_path, port, player = sys.argv[1], sys.argv[2], sys.argv[3]
with open(settings_path) as file:
    settings = json.load(file)
base = f"http://127.0.0.1:{port}"
counter = 0


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def post(path, fields):
    body = urllib.parse.urlencode(fields).encode()
    with urllib.request.urlopen(urllib.request.Request(base + path, data=body), timeout=10) as answer:
        return json.loads(answer.read())


def call(name, session, own, fields=()):
    global counter
    counter += 1
    stamp = md5(f"mara{counter}{player}")[:16]
    form = [("r", stamp)]
    if name == "StartSession":
        form.append(("auth", md5(settings["sessionSalt"] + stamp)))
    else:
        form += [("auth", md5(f"a:{settings['applicationId']}:{stamp}:{settings['applicationCode']}")),
                 ("Ap", settings["applicationId"]), ("sessid", session)]
        if own:
            form.append(("P", own))
    return post("/api/" + name, form + list(fields))


session = call("StartSession", "", "")["Data"]["sessid"]
mara = call("GetGuestId", session, "", [("Nnam", "Mara"), ("Co", "de")])["Data"]["GId"]
post("/admin/Befriend", [("P", player), ("F", mara)])
for key in ("g", "r"):
    message = json.dumps({"type": "text", "key": key, "category": "gift"})
    answer = call("SendMessage", session, mara, [("To", player), ("M", message)])
    if not answer.get("Ss"):
        sys.exit(f"the gift was refused: {answer}")
