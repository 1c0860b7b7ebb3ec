"""A server on 127.0.0.1 that answers as broken and hostile servers do, for the
end-to-end dumps and the mutation fuzzer. The path names the answer:

  /bare            a bare document ("Hello" and close, no head)
  /bare-big        a bare document of 100 KB
  /chunked-cut     a chunked body without its last chunk
  /chunk-huge      a chunk size of 2^40 and a few bytes
  /chunk-long-line a chunk size line of 5,000 bytes
  /two-lengths     two Content-Length fields that disagree
  /gzip            a gzip body with Content-Encoding: gzip
  /deflate         a zlib body with Content-Encoding: deflate
  /gzip-broken     Content-Encoding: gzip with bytes that are not
  /brotli          Content-Encoding: br (which the browser cannot decode)
  /gif             a small GIF picture
  /octets          an octet stream
  /drip            a head, then a byte every 30 s (for the whole-load limit)
  /fuzz/N          answer N of the mutation fuzzer (see fuzz_answers below)

It prints "Serving HTTP on port N" once it listens.
"""
import gzip
import random
import socket
import socketserver
import sys
import time
import zlib

PAGE = b"<html><head><title>Packed</title></head><body><p>Packed text.</p></body></html>\n"
GIF = (b"GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00"
       b"\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;")


def head(lines, body=b""):
    return ("HTTP/1.0 " + "\r\n".join(lines) + "\r\n\r\n").encode() + body


def seed_answers():
    """Well-formed answers the fuzzer mutates."""
    html = b"<html><head><title>T</title></head><body><h1>A</h1><ul><li>x<li>y</ul>" \
           b"<p>Text <b>bold</b> <a href=\"/x\">link</a>.</p></body></html>"
    chunked = b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n" \
              + b"%x\r\n" % len(html) + html + b"\r\n0\r\n\r\n"
    return [
        head(["200 OK", "Content-Type: text/html", "Content-Length: %d" % len(html)], html),
        chunked,
        head(["200 OK", "Content-Type: text/plain"], b"line one\r\nline two\n"),
        head(["200 OK", "Content-Type: text/html", "Content-Encoding: gzip"],
             gzip.compress(html)),
        head(["301 Moved", "Location: /fuzz/0"]),
        html,
    ]


def mutate(data, rng):
    data = bytearray(data)
    for _ in range(rng.randint(1, 8)):
        op = rng.randrange(6)
        at = rng.randrange(len(data) + 1)
        if op == 0 and data:
            data[min(at, len(data) - 1)] = rng.randrange(256)
        elif op == 1:
            data[at:at] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 16)))
        elif op == 2:
            del data[at:at + rng.randint(1, 64)]
        elif op == 3:
            data[at:at] = rng.choice([b"\r\n", b"\r\n\r\n", b"0\r\n", b"ffffffff\r\n",
                                      b"Content-Length: 99999\r\n", b"<ul>" * 50, b"\x00",
                                      b"\x1b$B", b"&#99999999;", b"<a href=\"../../../x\">"])
        elif op == 4:
            data = data[:at]
        else:
            data += data[at:at + rng.randint(1, 512)] * rng.randint(1, 20)
    return bytes(data)


def fuzz_answer(n):
    rng = random.Random(n)
    seeds = seed_answers()
    return mutate(seeds[n % len(seeds)], rng)


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        s = self.request
        s.settimeout(10)
        request = b""
        try:
            while b"\r\n\r\n" not in request and len(request) < 65536:
                more = s.recv(4096)
                if not more:
                    return
                request += more
        except OSError:
            return
        path = request.split(b" ")[1].decode("latin-1") if b" " in request else "/"
        try:
            self.answer(s, path)
        except OSError:
            pass

    def answer(self, s, path):
        if path == "/bare":
            s.sendall(b"Hello")
        elif path == "/bare-big":
            s.sendall(b"<p>" + b"b" * 100000)
        elif path == "/chunked-cut":
            s.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked"
                      b"\r\n\r\n5\r\n<p>ab\r\n")
        elif path == "/chunk-huge":
            s.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked"
                      b"\r\n\r\n10000000000\r\n<p>ab")
        elif path == "/chunk-long-line":
            s.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked"
                      b"\r\n\r\n5\r\n<p>ab\r\n" + b"1" + b";x" * 2500 + b"\r\nx\r\n0\r\n\r\n")
        elif path == "/two-lengths":
            s.sendall(head(["200 OK", "Content-Type: text/html", "Content-Length: 5",
                            "Content-Length: 50"], b"<p>ab"))
        elif path == "/gzip":
            s.sendall(head(["200 OK", "Content-Type: text/html", "Content-Encoding: gzip"],
                           gzip.compress(PAGE)))
        elif path == "/deflate":
            s.sendall(head(["200 OK", "Content-Type: text/html", "Content-Encoding: deflate"],
                           zlib.compress(PAGE)))
        elif path == "/gzip-broken":
            s.sendall(head(["200 OK", "Content-Type: text/html", "Content-Encoding: gzip"],
                           b"\x1f\x8b\x08\x00not gzip at all"))
        elif path == "/brotli":
            s.sendall(head(["200 OK", "Content-Type: text/html", "Content-Encoding: br"],
                           b"\x0b\x02\x80packed"))
        elif path == "/gif":
            s.sendall(head(["200 OK", "Content-Type: image/gif"], GIF))
        elif path == "/octets":
            s.sendall(head(["200 OK", "Content-Type: application/octet-stream"], b"\x00\x01\x02"))
        elif path == "/drip":
            s.sendall(head(["200 OK", "Content-Type: text/plain"]))
            for _ in range(20):
                time.sleep(30)
                s.sendall(b"x")
        elif path.startswith("/fuzz/"):
            s.sendall(fuzz_answer(int(path[6:])))
        else:
            s.sendall(head(["404 Not Found", "Content-Type: text/plain"], b"no"))


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


if __name__ == "__main__":
    server = Server(("127.0.0.1", 0), Handler)
    print("Serving HTTP on port %d" % server.server_address[1], flush=True)
    server.serve_forever()
