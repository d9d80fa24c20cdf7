#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Local web server for the URL-check benchmark: answers every HEAD and GET with 200 after a fixed
delay (default 20 ms), HTTP/1.1 with keep-alive, one thread per connection. Prints its port, then serves.

  delay-server.py [DELAY_SECONDS]
"""
import http.server
import sys
import time

DELAY = float(sys.argv[1]) if len(sys.argv) > 1 else 0.02


class Delayed(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self, body):
        time.sleep(DELAY)
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", "2")
        self.end_headers()
        if body:
            self.wfile.write(b"ok")

    def do_HEAD(self):
        self.answer(False)

    def do_GET(self):
        self.answer(True)

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    # Python's default backlog of 5 drops the SYNs of a client that opens 8 connections at once; each dropped one
    # costs a 1 s retransmission, which would measure the kernel, not the client.
    request_queue_size = 128
    daemon_threads = True


server = Server(("127.0.0.1", 0), Delayed)
print(server.server_address[1], flush=True)
server.serve_forever()
