#!/usr/bin/env python3
"""A friend of the game's player on the test server, as another game would be: signs up as "Mara", becomes the
player's friend and sends him a gift and a request for one.
Usage: friend.py SETTINGS PORT PLAYER"""
import hashlib
import hmac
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


def proof(key, form):
    """The player's key signs the call's name and every field of the call, each name and value after its length."""
    text = "".join(f"{len(n.encode())}:{n}{len(v.encode())}:{v}" for n, v in form)
    return hmac.new(key.encode(), text.encode(), hashlib.sha256).hexdigest()


def call(name, session, own, fields=(), key=""):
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
            form += [("P", own), ("n", str(counter))]
    form += list(fields)
    if own and key:
        form.append(("Pk", proof(key, [("call", name)] + form)))
    return post("/api/" + name, form)


session = call("StartSession", "", "")["Data"]["sessid"]
guest = call("GetGuestId", session, "", [("Nnam", "Mara"), ("Co", "de")])["Data"]
mara, maras_key = guest["GId"], guest["Pk"]
post("/admin/Befriend", [("P", player), ("F", mara)])
for key in ("g", "r"):
    message = json.dumps({"type": "text", "key": key, "category": "gift"})
    answer = call("SendMessage", session, mara, [("To", player), ("M", message)], maras_key)
    if not answer.get("Ss"):
        sys.exit(f"the gift was refused: {answer}")
