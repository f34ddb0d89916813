#!/usr/bin/env python3
"""A server that answers the game's calls as a hostile one would, for the game to hold against.

    hostile_server.py KIND [--upstream URL] [--certificate PEM --key PEM]

KIND is one of
  huge     every answer is 100 MB: announced by its length on one call, sent without a length on the next
  binary   every answer is 64 kB of random bytes, terminal escapes among them, as JSON
  absurd   the calls go on to the game server at --upstream, and its answers come back well-shaped but absurd:
           every other new session's id is 100 kB long, the message box holds 5,000 messages and every
           table 2,000 rows
  tls      speaks TLS with the certificate given (an expired one, or one made out to another name) and answers
           every call with an empty success
It takes a free port on 127.0.0.1 and says "listening on port N" on its standard output.
"""
import argparse
import http.server
import json
import random
import socketserver
import ssl
import sys
import threading
import urllib.request

HUGE = 100 << 20
CHUNK = 1 << 16


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class State:
    lock = threading.Lock()
    calls = 0
    sessions = 0


def absurd_rows(rows):
    """A table of 2,000 rows in the shape of the server's own."""
    model = rows[0] if rows else {"Id": "g_0", "N": "Rival", "S": 1.0, "Rk": 1}
    made = []
    for i in range(2000):
        row = dict(model)
        row["Id"] = f"g_hostile{i}"
        row["N"] = f"Rival{i}"
        row["Rk"] = i + 1
        row["SO"] = i
        made.append(row)
    return made


def absurd_messages():
    return [{"Id": str(1_000_000 + i), "At": 1,
             "M": {"type": "text", "key": "hello", "id": f"g_stranger{i}", "name": f"Stranger{i}", "category": "",
                   "from": f"g_stranger{i}", "from_name": f"Stranger{i}"}}
            for i in range(5000)]


def make_absurd(call, answer):
    data = answer.get("Data") if isinstance(answer, dict) else None
    if not isinstance(data, dict):
        return answer
    if call == "StartSession":
        with State.lock:
            State.sessions += 1
            odd = State.sessions % 2 == 1
        if odd:
            data["sessid"] = "s" * 100_000
    if call == "GetMessages":
        data["Msgs"] = absurd_messages()

    def grow(value):
        if isinstance(value, dict):
            for key, inner in value.items():
                if key in ("Hs", "Ll", "global", "country", "friends") and isinstance(inner, list):
                    value[key] = absurd_rows(inner)
                else:
                    grow(inner)
        elif isinstance(value, list):
            for inner in value:
                grow(inner)
    grow(data)
    return answer


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    kind = "huge"
    upstream = ""

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        self.answer_call(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.answer_call(self.rfile.read(length) if length else b"")

    def send_body(self, body, content_type="application/json"):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def answer_call(self, form):
        with State.lock:
            State.calls += 1
            call_number = State.calls
        call = self.path.rsplit("/", 1)[-1].split("?")[0]
        try:
            if self.kind == "huge":
                self.send_huge(announced=call_number % 2 == 1)
            elif self.kind == "binary":
                noise = random.Random(call_number)
                body = b"\x1b[31m\x1b]0;hostile\x07\x00" + bytes(noise.getrandbits(8) for _ in range(CHUNK))
                self.send_body(body)
            elif self.kind == "absurd":
                self.send_absurd(call, form)
            else:
                self.send_body(b'{"Ss":true,"Data":{}}')
        except (BrokenPipeError, ConnectionResetError):
            pass

    def send_huge(self, announced):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        if announced:
            self.send_header("Content-Length", str(HUGE))
        else:
            self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        start = b'{"Ss":true,"Data":{"x":"'
        piece = start + b"a" * (CHUNK - len(start))
        sent = 0
        while sent < HUGE:
            if announced:
                self.wfile.write(piece)
            else:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            sent += len(piece)
            piece = b"a" * CHUNK
        if not announced:
            self.wfile.write(b"0\r\n\r\n")

    def send_absurd(self, call, form):
        request = urllib.request.Request(self.upstream.rstrip("/") + self.path, data=form,
                                         headers={"Content-Type": "application/x-www-form-urlencoded"})
        try:
            with urllib.request.urlopen(request, timeout=10) as answer:
                text = answer.read()
        except OSError:
            self.send_body(b'{"Ss":false,"Err":"999"}')
            return
        try:
            parsed = json.loads(text)
        except ValueError:
            self.send_body(text)
            return
        self.send_body(json.dumps(make_absurd(call, parsed), separators=(",", ":")).encode())


def main():
    options = argparse.ArgumentParser()
    options.add_argument("kind", choices=["huge", "binary", "absurd", "tls"])
    options.add_argument("--upstream", default="")
    options.add_argument("--certificate")
    options.add_argument("--key")
    arguments = options.parse_args()
    Handler.kind = arguments.kind
    Handler.upstream = arguments.upstream
    server = Server(("127.0.0.1", 0), Handler)
    if arguments.kind == "tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(arguments.certificate, arguments.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(f"listening on port {server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
