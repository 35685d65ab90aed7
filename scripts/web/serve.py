#!/usr/bin/env python3
"""Serves the page folder as a static host should: each file with its content type (wasm as
application/wasm), and its precompressed .br or .gz copy beside it to a browser that accepts
that encoding (Content-Encoding, Vary: Accept-Encoding). Every file is checked again on each
visit (no-cache, with an ETag that answers 304 when unchanged): the page's files keep their names
from build to build, so a page never mixes two builds.

    python3 scripts/web/serve.py --dir build/web-dist [--host 127.0.0.1] [--port 8000]

Prints the address it serves at ("serving <dir> at http://host:port/"); port 0 takes a free one.
"""
import argparse
import http.server
import os
import posixpath
import sys
import urllib.parse

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.ttf': 'font/ttf',
    '.ogg': 'audio/ogg',
    '.wav': 'audio/wav',
}
# Tried in this order when the browser accepts both.
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))


def accepted(header):
    """The encodings an Accept-Encoding header allows (q=0 refuses one)."""
    out = set()
    for part in (header or '').split(','):
        fields = [f.strip() for f in part.split(';')]
        name = fields[0].lower()
        q = 1.0
        for f in fields[1:]:
            if f.startswith('q='):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        if name and q > 0:
            out.add(name)
    return out


class Handler(http.server.BaseHTTPRequestHandler):
    root = '.'
    server_version = 'qarmandis-serve'

    def log_message(self, fmt, *args):  # one line a request on standard error
        sys.stderr.write('%s %s\n' % (self.address_string(), fmt % args))

    def do_HEAD(self):
        self.respond(head=True)

    def do_GET(self):
        self.respond(head=False)

    def file_for(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        path = posixpath.normpath(path)
        if '\0' in path:
            return None
        parts = [p for p in path.split('/') if p and p not in ('.', '..')]
        name = os.path.join(self.root, *parts)
        if os.path.isdir(name):
            name = os.path.join(name, 'index.html')
        return name if os.path.isfile(name) else None

    def respond(self, head):
        name = self.file_for()
        if name is None:
            self.send_error(404)
            return
        ext = os.path.splitext(name)[1].lower()
        headers = {'Content-Type': TYPES.get(ext, 'application/octet-stream')}
        body = name
        if ext not in ('.br', '.gz'):
            headers['Vary'] = 'Accept-Encoding'
            allowed = accepted(self.headers.get('Accept-Encoding'))
            for encoding, suffix in ENCODINGS:
                if encoding in allowed and os.path.isfile(name + suffix):
                    body = name + suffix
                    headers['Content-Encoding'] = encoding
                    break
        headers['Cache-Control'] = 'no-cache'
        try:
            with open(body, 'rb') as f:
                st = os.fstat(f.fileno())
                data = f.read()
        except OSError:
            self.send_error(404)
            return
        headers['ETag'] = '"%x-%x%s"' % (st.st_size, int(st.st_mtime_ns),
                                         headers.get('Content-Encoding', ''))
        if self.headers.get('If-None-Match') == headers['ETag']:
            self.send_response(304)
            for k in ('ETag', 'Vary', 'Cache-Control'):
                if k in headers:
                    self.send_header(k, headers[k])
            self.end_headers()
            return
        self.send_response(200)
        for k, v in headers.items():
            self.send_header(k, v)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        if not head:
            self.wfile.write(data)


def main():
    ap = argparse.ArgumentParser(description='Serves the page with its precompressed copies.')
    ap.add_argument('--dir', default='build/web-dist')
    ap.add_argument('--host', default='127.0.0.1')
    ap.add_argument('--port', type=int, default=8000)
    opt = ap.parse_args()
    if not os.path.isfile(os.path.join(opt.dir, 'index.html')):
        sys.exit('serve: no %s/index.html; run make web-dist first' % opt.dir)
    Handler.root = os.path.abspath(opt.dir)
    server = http.server.ThreadingHTTPServer((opt.host, opt.port), Handler)
    host, port = server.server_address[:2]
    print('serving %s at http://%s:%d/' % (opt.dir, host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
