#!/usr/bin/env python3
"""Loopback stand-in for the translation and speech services. Prints its port, then serves.

  /translate_a/single          a reply of the first translation service
  /api/trans/vip/translate     a reply of the second; q=noclose leaves out the closing marker
  /text2audio, /V2/Http.svc/Speak   silent mp3 bytes; text=drop closes without an answer
  /log                         the request targets so far, one a line (not logged itself)
  /clear                       forgets them
"""
import http.server
import socketserver
import sys
import threading
import urllib.parse

LOG = []
LOCK = threading.Lock()
FIRST_REPLY = '[[["你好，世界","hello world",null,null,10]],null,"en"]'.encode("utf-8")
SIGNED_REPLY = b'{"from":"en","to":"zh","trans_result":[{"src":"hello","dst":"\\u4f60\\u597d\\uff0c\\u4e16\\u754c"}]}'
OPEN_REPLY = b'{"from":"en","to":"zh","trans_result":[{"src":"noclose","dst":"\\u4f60\\u597d"},{"x":1}]}'


def silent_mp3(frames=40):
    frame = b"\xff\xfb\x90\x00" + b"\x00" * 413
    return frame * frames


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, body, ctype="text/plain"):
        self.send_response(200)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        q = urllib.parse.parse_qs(url.query)
        if url.path == "/log":
            with LOCK:
                return self.send("\n".join(LOG).encode("latin-1"))
        if url.path == "/clear":
            with LOCK:
                LOG.clear()
            return self.send(b"")
        with LOCK:
            LOG.append(self.path)
        if url.path == "/translate_a/single":
            self.send(FIRST_REPLY, "application/json; charset=utf-8")
        elif url.path == "/api/trans/vip/translate":
            self.send(OPEN_REPLY if q.get("q") == ["noclose"] else SIGNED_REPLY, "application/json")
        elif url.path in ("/text2audio", "/V2/Http.svc/Speak"):
            if q.get("text") == ["drop"]:
                self.close_connection = True
                return
            self.send(silent_mp3(), "audio/mp3")
        else:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
