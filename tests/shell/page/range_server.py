"""A file server on 127.0.0.1 for the update download tests: serves the files of a folder,
answers "Range: bytes=N-" with 206, logs each request's path and Range header, and has three
misbehaving modes chosen by the query: ?norange (ignores Range), ?nolength (no
Content-Length, the body ends with the connection), ?slow (a chunk every 50 ms).
Prints its port on the first line."""
import http.server
import os
import sys
import time

ROOT = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle(self):
        try:
            super().handle()
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client stopped reading

    def do_GET(self):
        path, _, query = self.path.partition("?")
        rng = self.headers.get("Range", "")
        with open(os.path.join(ROOT, "requests.log"), "a") as log:
            log.write(f"{path}|{rng}\n")
        file = os.path.join(ROOT, path.lstrip("/"))
        if not os.path.isfile(file):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        data = open(file, "rb").read()
        start = 0
        if rng.startswith("bytes=") and query != "norange":
            start = int(rng[6:].split("-")[0])
            self.send_response(206)
            self.send_header("Content-Range", f"bytes {start}-{len(data) - 1}/{len(data)}")
        else:
            self.send_response(200)
        body = data[start:]
        if query == "nolength":
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        step = 4096 if query == "slow" else len(body) or 1
        try:
            for i in range(0, len(body), step):
                self.wfile.write(body[i:i + step])
                self.wfile.flush()
                if query == "slow":
                    time.sleep(0.05)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client stopped reading


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
