"""Serves a directory on 127.0.0.1 and sends every answer in small pieces, each
written and pushed out on its own with a pause between them, so the browser gets
pictures a few dozen bytes at a time as from a slow server.

    trickle_server.py DIR [PIECE]
"""
import http.server
import os
import socket
import sys
import time

root = sys.argv[1]
piece = int(sys.argv[2]) if len(sys.argv) > 2 else 61


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        name = os.path.normpath(self.path.split("?")[0]).lstrip("/")
        path = os.path.join(root, name)
        if not name or name.startswith("..") or not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            body = f.read()
        kinds = {".html": "text/html", ".gif": "image/gif", ".jpg": "image/jpeg",
                 ".xbm": "image/x-xbitmap"}
        self.send_response(200)
        self.send_header("Content-Type", kinds.get(os.path.splitext(name)[1], "text/plain"))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.flush()
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        for at in range(0, len(body), piece):
            self.wfile.write(body[at:at + piece])
            self.wfile.flush()
            time.sleep(0.002)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print("Serving HTTP on port", server.server_address[1], flush=True)
server.serve_forever()
