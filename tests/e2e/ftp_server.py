# A real FTP server for the end-to-end tests (python3-pyftpdlib), on a free port
# of 127.0.0.1: anonymous logins see ROOT read-only, the user "bob" (password
# "s3cretpw") sees ROOT/home. Prints "Serving FTP on port N" once it listens.
#
#   /usr/bin/python3 ftp_server.py ROOT
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

logging.basicConfig(level=logging.WARNING)
root = sys.argv[1]
authorizer = DummyAuthorizer()
authorizer.add_anonymous(root)
authorizer.add_user("bob", "s3cretpw", os.path.join(root, "home"), perm="elr")
handler = FTPHandler
handler.authorizer = authorizer
handler.passive_ports = None
server = FTPServer(("127.0.0.1", 0), handler)
print("Serving FTP on port", server.address[1], flush=True)
server.serve_forever()
