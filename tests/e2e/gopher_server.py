# A scripted Gopher server for the end-to-end tests, on a free port of 127.0.0.1:
# every item type in its main menu, a text, a GIF, a search, a phone book and a menu
# in EUC-JP whose selectors are EUC bytes too. Each selector line it hears is
# appended to LOG in hexadecimal, one line each. Prints "Serving Gopher on port N".
#
#   python3 gopher_server.py LOG
import socket
import socketserver
import sys

LOG = sys.argv[1]
EUC_SELECTOR = "/日本/文書".encode("euc_jp")


def menu(port):
    p = str(port)
    lines = [
        "iWelcome to the test server.\tfake\t(NULL)\t0",
        "0About this server\t/about.txt\t127.0.0.1\t" + p,
        "1A submenu\t/sub\t127.0.0.1\t" + p,
        "7Search the files\t/find\t127.0.0.1\t" + p,
        "2Phone book\t/ph\t127.0.0.1\t" + p,
        "IA picture\t/pic.gif\t127.0.0.1\t" + p,
        "hA web page\t/page.html\t127.0.0.1\t" + p,
        "9A binary file\t/file.bin\t127.0.0.1\t0",
        "8A terminal session\tguest\tbbs.example\t23",
        "TA 3270 session\t\tibm.example\t23",
        "3Something went wrong\t\terror.host\t1",
        "1Japanese (EUC)\t/euc\t127.0.0.1\t" + p,
        ".",
    ]
    return ("\r\n".join(lines) + "\r\n").encode()


def euc_menu(port):
    return (
        "i日本語のメニューです。\tfake\t(NULL)\t0\r\n".encode("euc_jp")
        + "0文書を読む\t".encode("euc_jp") + EUC_SELECTOR
        + ("\t127.0.0.1\t%d\r\n.\r\n" % port).encode()
    )


GIF = (b"GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00"
       b"\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;")


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        data = b""
        while b"\r\n" not in data:
            chunk = self.request.recv(4096)
            if not chunk:
                break
            data += chunk
        line = data.split(b"\r\n")[0]
        with open(LOG, "a") as log:
            log.write(line.hex() + "\n")
        port = self.server.server_address[1]
        replies = {
            b"": menu(port),
            b"/about.txt": b"A small scripted Gopher server.\r\nIt serves tests.\r\n",
            b"/pic.gif": GIF,
            b"/euc": euc_menu(port),
            EUC_SELECTOR: "本文です。\r\n".encode("euc_jp"),
            b"/find\ta b&c": ("0Found: a b&c\t/about.txt\t127.0.0.1\t%d\r\n.\r\n" % port).encode(),
            b"query a b": b"-200:1:name: A. B. Example\r\n-200:1:phone: 555-0100\r\n200:Ok.\r\n",
        }
        self.request.sendall(replies.get(line, b"3Not here\t\terror.host\t1\r\n.\r\n"))


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", 0), Handler)
print("Serving Gopher on port", server.server_address[1], flush=True)
server.serve_forever()
