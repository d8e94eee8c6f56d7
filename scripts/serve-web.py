#!/usr/bin/env python3
"""Serves the web build (build-web/site/) on 127.0.0.1 with what the page needs: the wasm type, so the
browser compiles while it downloads; the big files gzip-compressed when the browser takes it; and no
caching, so a rebuild shows. The page runs on one thread, so it needs no cross-origin isolation.

    serve-web.py [--port N] [--root DIR]     port 0 picks a free one; the first line printed is the address
"""
import argparse
import functools
import gzip
import http.server
import os
import sys

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".html": "text/html; charset=utf-8"}
COMPRESSED = (".wasm", ".data", ".js")


class Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], super().guess_type(path))

    def do_GET(self):
        path = self.translate_path(self.path)
        gz = path + ".gz"
        wants = "gzip" in self.headers.get("Accept-Encoding", "")
        if wants and path.endswith(COMPRESSED) and os.path.isfile(gz) and \
                os.path.getmtime(gz) >= os.path.getmtime(path):
            with open(gz, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, fmt, *args):
        if os.environ.get("KW_SERVE_LOG"):
            super().log_message(fmt, *args)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description="serve the web build on 127.0.0.1")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--root", default=os.path.join(here, "..", "build-web", "site"))
    a = ap.parse_args()
    root = os.path.abspath(a.root)
    if not os.path.isfile(os.path.join(root, "index.html")):
        sys.exit(f"serve-web: {root} has no index.html; build it first with scripts/build-web.sh")
    # The compressed copies are made once per build, not per request.
    for name in os.listdir(root):
        p = os.path.join(root, name)
        if name.endswith(COMPRESSED) and (not os.path.exists(p + ".gz") or os.path.getmtime(p + ".gz") < os.path.getmtime(p)):
            with open(p, "rb") as f, gzip.open(p + ".gz", "wb", compresslevel=9) as out:
                out.write(f.read())
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), functools.partial(Handler, directory=root))
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
