#!/usr/bin/python3
"""Local Vantorel service for tests and for trying the hub on this machine.

Standard library only; run with Debian's /usr/bin/python3:

    service.py --certs BUILD/certs [--data DIR] [--demo] [--watch-stdin]

It listens on 127.0.0.1 only, on ports the system picks, and prints ONE line
of JSON to stdout once every listener is up:

    {"https":P1,"other_ca":P2,"wrong_name":P3,"plain_http":P4,"proxy":P5,"control":P6,"pid":N}

  https       the service, TLS with server.pem (root-ca.pem anchors it)
  other_ca    the same service, TLS with other-server.pem (another root: refuse it)
  wrong_name  the same service, TLS with wrong-name.pem (right root, wrong host)
  plain_http  the same service without TLS (a client must never talk to it)
  proxy       an HTTP CONNECT proxy (for https_proxy) that tunnels only to this
              service: "hub.vantorel.test:443" goes to the https port,
              "127.0.0.1:<port>" to that port; the CONNECT is logged with the
              listener "proxy"
  control     plain HTTP + JSON for the tests (below)

It serves until it is killed, POST /shutdown arrives on the control port, or
(with --watch-stdin) its standard input closes. --data is the folder for the
archives it builds (a temporary folder when absent). --demo adds the account
"demo" / "vantorel-demo" (recovery code "demo-reset-code") with an active
subscription to "paint" and a pending order for "photo"; POST /reset keeps it.

The service, under /v2/ on every API listener
---------------------------------------------
GET catalog; GET account, GET releases (Bearer); POST register, login,
password/reset; POST logout, orders (Bearer); GET packages/<id>/<platform>/<sha256>
(Bearer; 403 without an active subscription to the program or "all").
Answers are JSON with Content-Length; connections are kept alive.
  register         {"login","password"} -> {"accepted":true}, also when the login
                   is taken (nothing changes then); 422 when the login or the
                   password breaks the credential rules, 400 when malformed.
  login            401 {"error":"invalid_credentials"} or the Identity
                   {"login","token","expires_at"}; tokens are "vh2" + 43 chars.
  password/reset   {"code","login","new_password"} -> {"reset":true}; 403 for a
                   wrong or used code (codes are single-use); ends the login's tokens.
  logout           ends the token -> {"logged_out":true}.
  orders           {"request_id" (32 lower-case hex), "product" | "products",
                   "expected_price"?} -> 201 Order; the same request id of the same
                   login again -> 200 and the same order. 409 {"error":...}:
                   "order_already_pending" (a pending order shares a program; "all"
                   shares every program), "price_changed" (expected_price differs
                   from the service's price), "bundle_better" (price not below the
                   bundle). 422 for an unknown program or a set the discount table
                   cannot price; "products" always needs "expected_price".
An invalid, expired or missing token gives 401 {"error":"unauthorized"}.

Control API (port "control", plain HTTP on 127.0.0.1, JSON bodies)
------------------------------------------------------------------
Errors are 400/404 {"error": text}. Add "?format=lines" to GET /requests,
GET /packages, POST /packages and POST /tokens for a JSON-free form: one
line per field, "key" and its base64 value(s) separated by blanks, "end"
after each record (headers: "header <b64 name> <b64 value>"; keys ending in
"_b64" are already base64).

  GET  /ports            the port line again
  POST /reset            default state: no accounts or tokens (but the demo
                         account with --demo), default catalog and releases,
                         no scripts, empty request log; running stalls end.
  POST /shutdown         stops the service
  GET  /requests[?since=N]  the API requests seen, oldest first:
                         {"seq","listener","tls","method","target","path",
                          "version","headers":[[name,value],...] (wire order, raw
                          names, values without the blanks around them, decoded as
                          UTF-8), "head_b64" (request line and headers, the exact
                          bytes), "body_b64","time"}
  DELETE /requests       empties the request log
  POST /script           one script object or a list of them (below); appended
  GET  /script, DELETE /script   the scripts left / drop them all
  POST /accounts         {"login","password","code"?,"subscriptions"?,"orders"?}
                         creates or updates (given keys replace); orders given
                         here are stored as they are. -> the account
  GET  /accounts/<login> the stored account (password, code, orders ...)
  POST /subscriptions    {"login","product","expires_at"?} adds a subscription
                         (30 days by default) -> the account
  POST /tokens           {"login","expires_at"?|"ttl"?} -> {"login","token","expires_at"}
  POST /tokens/expire    {"login"?,"expires_at"?} sets every token (of that
                         login) to expire at expires_at (default: a second ago)
  GET|POST|DELETE /catalog   the catalog answer: GET the body served now,
                         POST raw bytes to serve from now on (orders price
                         against it when it reads as a catalog), DELETE back to
                         the default
  GET|POST|DELETE /releases  likewise for the releases answer (default: built
                         from the packages)
  GET  /packages         every package: the keys of its release record, the
                         record itself ("record"), "file" (path) and "listed"
  POST /packages         {"product","version", "platform"="windows",
                          "architecture"="x64", and one of:
                           "archive_b64": raw archive bytes,
                           "size_mib": N  (a valid build with N MiB of random
                                          payload, stored; for benchmarks),
                           neither: a small generated build;
                          "exe": "pe64"(default)|"i386"|"arm64"|"short"|
                                 "bad_offset"|"text"|null (no executable),
                          "files": {name: text | {"b64": ...}} extra entries,
                          "record": {...} keys that override the listed record,
                          "listed": true, "position": "first"|"last"}
                         -> the package as GET /packages shows it. "first"
                         (default) puts it in front of the program's other
                         packages, so it is the one offered.
  POST /orders/confirm   {"id","expires_at"?} marks the order "confirmed" and adds
                         subscriptions for its programs (30 days by default)
  POST /config           {"require_subscription": bool, "token_ttl": seconds}
  GET  /state            accounts, tokens, scripts left and config, for debugging

A script object matches API requests and, for the next "times" matches
(default 1, -1 for ever), replaces or alters the answer. Matching keys:
"method" (any when absent), "path" (exact, query cut off) or "prefix",
"listener" (any when absent), "reused": true (only a request that is not the
first on its connection, i.e. one sent over a kept-alive connection). Answer keys:
  "status": 200, "reason": text (default the standard phrase),
  "headers": [[name, value], ...] written as given, in order, duplicates kept,
  "content_length": text|int|null - the Content-Length written after the
       headers; absent: the body's length unless "headers" has one or
       "chunked" is set; null: none,
  body, one of: "body" (text), "body_b64", "json" (any value, compact),
       "json_padding": N (a JSON object of exactly N bytes),
  "redirect": URL (302 with Location unless "status" is given),
  "chunked": true (Transfer-Encoding: chunked),
  "raw" / "raw_b64": the exact bytes of the whole answer instead,
  "passthrough": true - the service answers as usual; "headers" are added
       after its own, "content_length" replaces its own, and the timing and
       framing keys below apply (e.g. a stalled or cut real download),
  "drop": true - close the connection without answering,
  "reset": true - abort the connection (RST) without answering.
Timing and framing (any answer): "stall_before_status": s,
"stall_after_headers": s, "stall_after_bytes": K with "stall_seconds": s,
"cut_after": K (close after K body bytes), "extra": text / "extra_b64"
(bytes after the body), "chunk_size": n with "chunk_delay": s (a slow body),
"keep_alive": false (the default for scripted answers, and for passthrough
answers whose headers or framing a script changed: the connection closes).
Example: {"method":"GET","path":"/v2/catalog","status":200,
          "json_padding":262145}
         {"prefix":"/v2/packages/","passthrough":true,"cut_after":1000}
"""

import argparse
import base64
import hashlib
import json
import os
import re
import secrets
import shutil
import signal
import socket
import socketserver
import ssl
import struct
import sys
import tempfile
import threading
import time
import zipfile
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
PROGRAM_TABLE = os.path.join(SOURCE_ROOT, "suite", "hub", "records", "program_table.cpp")

TOKEN_PREFIX = "vh2"
DAY = 86400
MAX_REQUEST_BODY = 8 << 20
ZIP_TIME = (2026, 1, 1, 0, 0, 0)

DEMO_LOGIN = "demo"
DEMO_PASSWORD = "vantorel-demo"
DEMO_CODE = "demo-reset-code"

DEFAULT_VERSIONS = {
    "paint": "2.4.1", "vector": "1.9.0", "photo": "3.1.2", "develop": "1.2.0",
    "layout": "2.0.3", "glyph": "1.0.5", "motion": "1.6.0", "montage": "2.2.1",
    "sound": "1.3.4", "rhythm": "1.1.0", "sculpt": "1.0.0", "render": "1.4.2",
    "comic": "1.0.2", "proto": "2.1.0", "ortica": "3.0.1", "tessaly": "1.5.0",
}
BUNDLE = {"id": "all", "name": "Весь Vantorel", "price": 4990,
          "description": "Все шестнадцать программ по одной подписке."}
DISCOUNTS = {"2": 10, "3": 20, "4": 25}
# name, programs, mode, value; the offers' prices are worked out by the pricing rules
OFFERS = [
    ("Фотостудия", ["develop", "photo"], "percent", 15),
    ("Видеостудия", ["montage", "motion", "sound"], "price", 2290),
    ("Дизайн интерфейсов", ["ortica", "proto", "tessaly"], "percent", 30),
    ("3D-мастерская", ["render", "sculpt"], "price", 1990),
]


def now():
    return int(time.time())


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode("utf-8")


# ---------------------------------------------------------------- programs

def load_programs():
    """The sixteen programs, read from the hub's own program table."""
    with open(PROGRAM_TABLE, encoding="utf-8") as f:
        text = f.read()
    row = re.compile(r'\{"([a-z]+)",\s*"([^"]*)",\s*(\d+),\s*0x([0-9a-fA-F]{6}),\s*"([^"]*)",'
                     r'\s*"([^"]*)",\s*"([^"]*)",\s*"([^"]*)"\}')
    programs = []
    for m in row.finditer(text):
        programs.append({"id": m.group(1), "name": m.group(2), "price": int(m.group(3)),
                         "accent": "#" + m.group(4).lower(), "category": m.group(5),
                         "description": m.group(6), "executable": m.group(7)})
    if len(programs) != 16:
        raise SystemExit("service: cannot read the program table at " + PROGRAM_TABLE)
    return programs


PROGRAMS = load_programs()
PROGRAM_IDS = [p["id"] for p in PROGRAMS]
EXECUTABLE = {p["id"]: p["executable"] for p in PROGRAMS}


# ---------------------------------------------------------------- pricing

def max_discount_tier(catalog):
    table = catalog.get("discounts")
    n = len(catalog["products"])
    if not table or n < 2:
        return 1
    for k in range(2, n + 1):
        if str(k) not in table:
            return k - 1
    return n


def tier_price(percent, subtotal):
    return max(1, ((100 - percent) * subtotal + 50) // 100)


def quote(catalog, ids):
    """Price of a set of programs, or None when the catalog cannot price it."""
    ids = sorted(set(ids))
    m = len(ids)
    if m == 0 or m > max_discount_tier(catalog):
        return None
    percent = 0 if m == 1 else int(catalog["discounts"][str(m)])
    prices = {}
    for p in catalog["products"]:
        prices.setdefault(p["id"], p["price"])
    if any(i not in prices for i in ids):
        return None
    subtotal = sum(prices[i] for i in ids)
    price = tier_price(percent, subtotal)
    if m == len(catalog["products"]):
        return {"price": catalog["bundle"]["price"], "subtotal": subtotal, "whole_suite": True}
    for offer in catalog.get("offers") or []:
        if sorted(offer["products"]) == ids:
            price = min(price, offer["price"])
            break
    return {"price": price, "subtotal": subtotal, "whole_suite": False}


def default_catalog():
    products = [{"id": p["id"], "name": p["name"], "price": p["price"], "accent": p["accent"],
                 "category": p["category"], "description": p["description"]} for p in PROGRAMS]
    catalog = {"products": products, "bundle": dict(BUNDLE), "discounts": dict(DISCOUNTS),
               "offers": []}
    for name, ids, mode, value in OFFERS:
        q = quote(catalog, ids)
        own = value if mode == "price" else tier_price(value, q["subtotal"])
        catalog["offers"].append({"name": name, "products": sorted(ids),
                                  "price": min(q["price"], own), "mode": mode, "value": value})
    return catalog


def catalog_for_pricing(body):
    """The catalog that orders are priced against: the answer served, when it reads."""
    try:
        c = json.loads(body)
        if isinstance(c, list):
            c = dict(zip(["products", "bundle", "discounts", "offers"], c))
        products = [{"id": p["id"], "price": int(p["price"])} for p in c["products"]]
        bundle = {"id": c["bundle"]["id"], "price": int(c["bundle"]["price"])}
        discounts = {str(k): int(v) for k, v in (c.get("discounts") or {}).items()}
        offers = [{"products": list(o["products"]), "price": int(o["price"])}
                  for o in (c.get("offers") or [])]
        return {"products": products, "bundle": bundle, "discounts": discounts, "offers": offers}
    except (ValueError, KeyError, TypeError, AttributeError, IndexError):
        return None


# ---------------------------------------------------------------- credentials

def valid_login(login):
    return (isinstance(login, str) and 3 <= len(login) <= 64
            and re.fullmatch(r"[A-Za-z][A-Za-z0-9._-]*", login) is not None
            and not login.startswith("va-") and not login.startswith("suite-"))


def valid_password(password):
    return isinstance(password, str) and 12 <= len(password) <= 256


def new_token():
    return TOKEN_PREFIX + secrets.token_urlsafe(32)  # 32 bytes -> 43 characters


# ---------------------------------------------------------------- builds

def pe_image(kind="pe64"):
    """A small Windows executable image whose headers look real."""
    machine = {"pe64": 0x8664, "i386": 0x014C, "arm64": 0xAA64, "short": 0x8664,
               "bad_offset": 0x8664}[kind]
    dos = bytearray(0x80)
    dos[0:2] = b"MZ"
    struct.pack_into("<HHHHHHHHH", dos, 2, 0x90, 3, 0, 4, 0, 0xFFFF, 0, 0xB8, 0)
    struct.pack_into("<H", dos, 0x18, 0x40)
    stub = (bytes.fromhex("0e1fba0e00b409cd21b8014ccd21")
            + b"This program cannot be run in DOS mode.\r\r\n$")
    dos[0x40:0x40 + len(stub)] = stub
    struct.pack_into("<I", dos, 60, 0x80)
    if kind == "short":
        return bytes(dos[:40])
    if kind == "bad_offset":
        struct.pack_into("<I", dos, 60, 0x10000)
        return bytes(dos) + b"\0" * 64
    optional = bytearray(240)  # PE32+ optional header with 16 data directories
    struct.pack_into("<HBBIIIIIQIIHHHHHHIIIIHHQQQQII", optional, 0,
                     0x20B, 14, 0, 0x200, 0, 0, 0x1000, 0x1000, 0x140000000, 0x1000, 0x200,
                     6, 0, 0, 0, 6, 0, 0, 0x2000, 0x200, 0, 2, 0x8160,
                     0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    coff = b"PE\0\0" + struct.pack("<HHIIIHH", machine, 1, 0x67000000, 0, 0, len(optional), 0x22)
    section = struct.pack("<8sIIIIIIHHI", b".text", 0x10, 0x1000, 0x200, 0x200, 0, 0, 0, 0,
                          0x60000020)
    image = bytearray(bytes(dos) + coff + bytes(optional) + section)
    image += b"\0" * (0x200 - len(image))
    image += b"\x31\xc0\xc3" + b"\xcc" * (0x200 - 3)  # xor eax, eax; ret
    return bytes(image)


def build_archive(path, product, version, exe="pe64", files=None, size_mib=0, platform="windows"):
    name = EXECUTABLE.get(product, "vantorel-" + product)
    display = next((p["name"] for p in PROGRAMS if p["id"] == product), product)

    def info(entry, directory=False):
        zi = zipfile.ZipInfo(entry, ZIP_TIME)
        zi.compress_type = zipfile.ZIP_STORED if directory else zipfile.ZIP_DEFLATED
        zi.external_attr = ((0o40755 << 16) | 0x10) if directory else (0o100644 << 16)
        return zi

    with zipfile.ZipFile(path, "w") as z:
        if exe == "text":
            z.writestr(info(name + ".exe"), b"not a program\n")
        elif exe is not None and platform == "windows":
            z.writestr(info(name + ".exe"), pe_image(exe))
        elif exe is not None:
            z.writestr(info(name), b"#!/bin/sh\nexit 0\n")
        z.writestr(info("readme.txt"),
                   f"{display} {version}\r\nСборка для проверки установщика Vantorel.\r\n".encode())
        z.writestr(info("resources/", True), b"")
        z.writestr(info("resources/build.json"),
                   compact({"product": product, "version": version, "platform": platform}))
        for entry, content in (files or {}).items():
            data = base64.b64decode(content["b64"]) if isinstance(content, dict) else content.encode()
            z.writestr(info(entry, entry.endswith("/")), data)
        if size_mib:
            zi = info("resources/payload.bin")
            zi.compress_type = zipfile.ZIP_STORED
            with z.open(zi, "w", force_zip64=True) as out:
                for _ in range(int(size_mib)):
                    out.write(os.urandom(1 << 20))


def file_digest(path):
    h = hashlib.sha256()
    size = 0
    with open(path, "rb") as f:
        while True:
            block = f.read(1 << 20)
            if not block:
                break
            h.update(block)
            size += len(block)
    return h.hexdigest(), size


# ---------------------------------------------------------------- state

class State:
    def __init__(self, data_dir, demo):
        self.lock = threading.Lock()
        self.data_dir = data_dir
        self.demo = demo
        self.seq = 0
        self.stall_release = threading.Event()
        self.default_catalog = compact(default_catalog())
        self.default_packages = self._build_default_packages()
        self.reset()

    # All callers hold self.lock, except the constructor.
    def reset(self):
        self.accounts = {}
        self.tokens = {}
        self.requests = []
        self.scripts = []
        self.catalog_override = None
        self.releases_override = None
        self.packages = [dict(p) for p in self.default_packages]
        self.order_requests = {}
        self.next_order = 1
        self.require_subscription = True
        self.token_ttl = 7 * DAY
        self.stall_release.set()
        self.stall_release = threading.Event()
        if self.demo:
            self.put_account({"login": DEMO_LOGIN, "password": DEMO_PASSWORD, "code": DEMO_CODE,
                              "subscriptions": [{"product": "paint", "expires_at": now() + 30 * DAY}]})
            photo = next(p["price"] for p in PROGRAMS if p["id"] == "photo")
            self.accounts[DEMO_LOGIN]["orders"].append(self.new_order("photo", [], photo))

    def _build_default_packages(self):
        packages = []
        for pid in PROGRAM_IDS:
            packages.append(self.make_package({"product": pid, "version": DEFAULT_VERSIONS[pid]}))
        packages.append(self.make_package({"product": "paint", "version": DEFAULT_VERSIONS["paint"],
                                           "architecture": "arm64", "exe": "arm64"}))
        packages.append(self.make_package({"product": "paint", "version": DEFAULT_VERSIONS["paint"],
                                           "platform": "macos", "architecture": "arm64"}))
        return packages

    def make_package(self, spec):
        product = spec["product"]
        version = spec["version"]
        platform = spec.get("platform", "windows")
        arch = spec.get("architecture", "x64")
        if not isinstance(product, str) or not re.fullmatch(r"[A-Za-z0-9._-]+", product):
            raise ValueError("product must be letters, digits, '.', '-' or '_'")
        if not isinstance(platform, str) or not re.fullmatch(r"[A-Za-z0-9._-]+", platform):
            raise ValueError("platform must be letters, digits, '.', '-' or '_'")
        tmp = os.path.join(self.data_dir, "incoming-%s.zip" % secrets.token_hex(8))
        if "archive_b64" in spec:
            with open(tmp, "wb") as f:
                f.write(base64.b64decode(spec["archive_b64"]))
        else:
            build_archive(tmp, product, version, spec.get("exe", "pe64"), spec.get("files"),
                          spec.get("size_mib", 0), platform)
        sha, size = file_digest(tmp)
        path = os.path.join(self.data_dir, sha + ".zip")
        os.replace(tmp, path)
        base = EXECUTABLE.get(product, product)
        record = {"product": product, "platform": platform, "architecture": arch,
                  "version": version, "sha256": sha, "size": size,
                  "url": "/v2/packages/%s/%s/%s" % (product, platform, sha),
                  "filename": "%s-%s-%s-%s.zip" % (base, version, platform, arch)}
        record.update(spec.get("record") or {})
        return {"record": record, "file": path, "product": product, "platform": platform,
                "sha256": sha, "size": size, "listed": spec.get("listed", True)}

    def add_package(self, package, position):
        if position == "last":
            self.packages.append(package)
            return
        for i, p in enumerate(self.packages):
            if p["product"] == package["product"]:
                self.packages.insert(i, package)
                return
        self.packages.append(package)

    def put_account(self, spec):
        login = spec.get("login")
        if not isinstance(login, str) or not login:
            raise ValueError("login required")
        account = self.accounts.setdefault(login, {"login": login, "password": None, "code": None,
                                                   "subscriptions": [], "orders": []})
        for key in ("password", "code", "subscriptions", "orders"):
            if key in spec:
                account[key] = spec[key]
        return account

    def new_order(self, product, products, price):
        order = {"id": "ord-%06d" % self.next_order, "product": product, "products": products,
                 "price": price, "status": "pending"}
        self.next_order += 1
        return order

    def issue_token(self, login, expires_at):
        token = new_token()
        self.tokens[token] = {"login": login, "expires_at": expires_at}
        return token

    def catalog_body(self):
        return self.catalog_override if self.catalog_override is not None else self.default_catalog

    def releases_body(self):
        if self.releases_override is not None:
            return self.releases_override
        return compact({"packages": [p["record"] for p in self.packages if p["listed"]]})

    def token_login(self, headers):
        value = header(headers, "authorization")
        if value is None or not value.startswith("Bearer "):
            return None
        entry = self.tokens.get(value[len("Bearer "):])
        if entry is None or entry["expires_at"] <= now() or entry["login"] not in self.accounts:
            return None
        return entry["login"]

    def subscribed(self, login, product):
        t = now()
        return any(s.get("product") in (product, "all") and s.get("expires_at", 0) > t
                   for s in self.accounts[login]["subscriptions"])

    def record(self, listener, tls, method, target, version, headers, head, body):
        self.seq += 1
        self.requests.append({
            "seq": self.seq, "listener": listener, "tls": tls, "method": method,
            "target": target, "path": target.split("?", 1)[0], "version": version,
            "headers": headers, "head_b64": base64.b64encode(head).decode("ascii"),
            "body_b64": base64.b64encode(body).decode("ascii"), "time": time.time()})

    def take_script(self, method, path, listener, reused=False):
        for s in self.scripts:
            if s.get("method") not in (None, "*", method):
                continue
            if s.get("reused") and not reused:
                continue
            if s.get("listener") not in (None, listener):
                continue
            if "path" in s and s["path"] != path:
                continue
            if "prefix" in s and not path.startswith(s["prefix"]):
                continue
            if s["_left"] > 0:
                s["_left"] -= 1
            if s["_left"] == 0:
                self.scripts.remove(s)
            return s
        return None


def header(headers, name):
    for n, v in headers:
        if n.lower() == name:
            return v
    return None


# ---------------------------------------------------------------- the service

def json_answer(status, value):
    return status, [("Content-Type", "application/json")], compact(value)


def error(status, code):
    return json_answer(status, {"error": code})


class Service:
    def __init__(self, state):
        self.state = state
        self.routes = {
            ("GET", "/v2/catalog"): self.catalog, ("GET", "/v2/account"): self.account,
            ("GET", "/v2/releases"): self.releases, ("POST", "/v2/register"): self.register,
            ("POST", "/v2/login"): self.login, ("POST", "/v2/password/reset"): self.reset,
            ("POST", "/v2/logout"): self.logout, ("POST", "/v2/orders"): self.orders,
        }

    def route(self, method, path, headers, body):
        """(status, headers, body bytes or ("file", path, size))"""
        with self.state.lock:
            handler = self.routes.get((method, path))
            if handler is not None:
                return handler(headers, body)
            if path.startswith("/v2/packages/"):
                if method != "GET":
                    return error(405, "method_not_allowed")
                return self.package(path, headers)
            if any(p == path for (_, p) in self.routes):
                return error(405, "method_not_allowed")
            return error(404, "not_found")

    def catalog(self, headers, body):
        return 200, [("Content-Type", "application/json")], self.state.catalog_body()

    def account(self, headers, body):
        login = self.state.token_login(headers)
        if login is None:
            return error(401, "unauthorized")
        a = self.state.accounts[login]
        return json_answer(200, {"login": a["login"], "subscriptions": a["subscriptions"],
                                 "orders": a["orders"]})

    def releases(self, headers, body):
        if self.state.token_login(headers) is None:
            return error(401, "unauthorized")
        return 200, [("Content-Type", "application/json")], self.state.releases_body()

    @staticmethod
    def read_object(body):
        try:
            value = json.loads(body.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            return None
        return value if isinstance(value, dict) else None

    def register(self, headers, body):
        req = self.read_object(body)
        if req is None or not isinstance(req.get("login"), str) or not isinstance(req.get("password"), str):
            return error(400, "bad_request")
        if not valid_login(req["login"]) or not valid_password(req["password"]):
            return error(422, "invalid_credentials")
        if req["login"] not in self.state.accounts:
            self.state.put_account({"login": req["login"], "password": req["password"]})
        # The same answer whether or not the login was free: the login that follows tells.
        return json_answer(200, {"accepted": True})

    def login(self, headers, body):
        req = self.read_object(body)
        if req is None or not isinstance(req.get("login"), str) or not isinstance(req.get("password"), str):
            return error(400, "bad_request")
        a = self.state.accounts.get(req["login"])
        if a is None or a["password"] is None or not secrets.compare_digest(
                a["password"].encode(), req["password"].encode()):
            return error(401, "invalid_credentials")
        expires_at = now() + self.state.token_ttl
        token = self.state.issue_token(a["login"], expires_at)
        return json_answer(200, {"login": a["login"], "token": token, "expires_at": expires_at})

    def reset(self, headers, body):
        req = self.read_object(body)
        if req is None or not all(isinstance(req.get(k), str) for k in ("code", "login", "new_password")):
            return error(400, "bad_request")
        if not valid_password(req["new_password"]):
            return error(422, "invalid_password")
        a = self.state.accounts.get(req["login"])
        if a is None or not a["code"] or not secrets.compare_digest(a["code"].encode(), req["code"].encode()):
            return error(403, "invalid_code")
        a["password"] = req["new_password"]
        a["code"] = None
        for token in [t for t, e in self.state.tokens.items() if e["login"] == a["login"]]:
            del self.state.tokens[token]
        return json_answer(200, {"reset": True})

    def logout(self, headers, body):
        login = self.state.token_login(headers)
        if login is None:
            return error(401, "unauthorized")
        del self.state.tokens[header(headers, "authorization")[len("Bearer "):]]
        return json_answer(200, {"logged_out": True})

    def orders(self, headers, body):
        s = self.state
        login = s.token_login(headers)
        if login is None:
            return error(401, "unauthorized")
        req = self.read_object(body)
        if req is None:
            return error(400, "bad_request")
        rid = req.get("request_id")
        if not isinstance(rid, str) or not re.fullmatch(r"[0-9a-f]{32}", rid):
            return error(422, "invalid_request_id")
        if (login, rid) in s.order_requests:
            return json_answer(200, s.order_requests[(login, rid)])
        expected = req.get("expected_price")
        if expected is not None and (type(expected) is not int or expected < 0):
            return error(422, "invalid_expected_price")
        catalog = catalog_for_pricing(s.catalog_body()) or catalog_for_pricing(s.default_catalog)
        if "products" in req:
            ids = req["products"]
            if (not isinstance(ids, list) or len(ids) < 2 or expected is None
                    or not all(isinstance(i, str) and i in PROGRAM_IDS for i in ids)
                    or len(set(ids)) != len(ids)):
                return error(422, "invalid_products")
            q = quote(catalog, ids)
            if q is None or q["whole_suite"]:
                return error(422, "selection_not_offered")
            product, products, price, wanted = "+".join(ids), list(ids), q["price"], set(ids)
        else:
            product = req.get("product")
            if product == "all":
                price, wanted = catalog["bundle"]["price"], set(PROGRAM_IDS)
            elif isinstance(product, str) and product in PROGRAM_IDS:
                price = next(p["price"] for p in catalog["products"] if p["id"] == product)
                wanted = {product}
            else:
                return error(422, "unknown_product")
            products = []
        for o in s.accounts[login]["orders"]:
            if o.get("status") != "pending":
                continue
            theirs = set(PROGRAM_IDS) if o.get("product") == "all" else set(o.get("products") or [o.get("product")])
            if theirs & wanted:
                return error(409, "order_already_pending")
        if expected is not None and expected != price:
            return error(409, "price_changed")
        if product != "all" and price >= catalog["bundle"]["price"]:
            return error(409, "bundle_better")
        order = s.new_order(product, products, price)
        s.accounts[login]["orders"].insert(0, order)
        s.order_requests[(login, rid)] = order
        return json_answer(201, order)

    def package(self, path, headers):
        parts = path[len("/v2/packages/"):].split("/")
        if len(parts) != 3:
            return error(404, "not_found")
        login = self.state.token_login(headers)
        if login is None:
            return error(401, "unauthorized")
        product, platform, sha = parts
        for p in self.state.packages:
            if p["product"] == product and p["platform"] == platform and p["sha256"] == sha:
                if self.state.require_subscription and not self.state.subscribed(login, product):
                    return error(403, "no_subscription")
                return 200, [("Content-Type", "application/zip")], ("file", p["file"], p["size"])
        return error(404, "not_found")


# ---------------------------------------------------------------- the wire

class Closed(Exception):
    pass


class Answer:
    """Writes one answer on the socket, with the script's timing and framing."""

    def __init__(self, sock, state, script):
        self.sock = sock
        self.script = script or {}
        self.release = state.stall_release

    def stall(self, seconds):
        if seconds and self.release.wait(float(seconds)):
            raise Closed()  # the test state was reset: drop this connection

    def send(self, data):
        try:
            self.sock.sendall(data)
        except OSError:
            raise Closed()

    def body_blocks(self, body):
        if isinstance(body, tuple):
            with open(body[1], "rb") as f:
                while True:
                    block = f.read(256 << 10)
                    if not block:
                        return
                    yield block
        elif body:
            yield body

    def write(self, head, body, chunked=False):
        sc = self.script
        self.stall(sc.get("stall_before_status"))
        if head is not None:
            self.send(head)
            self.stall(sc.get("stall_after_headers"))
        cut = sc.get("cut_after")
        stall_at = sc.get("stall_after_bytes")
        piece = int(sc.get("chunk_size") or (64 << 10))
        delay = sc.get("chunk_delay")
        sent = 0
        for block in self.body_blocks(body):
            for i in range(0, len(block), piece):
                part = block[i:i + piece]
                if stall_at is not None and sent <= stall_at < sent + len(part):
                    k = stall_at - sent
                    self.emit(part[:k], chunked)
                    self.stall(sc.get("stall_seconds", 0))
                    sent += k
                    part = part[k:]
                    stall_at = None
                if cut is not None and sent + len(part) >= cut:
                    self.emit(part[:cut - sent], chunked)
                    raise Closed()
                self.emit(part, chunked)
                sent += len(part)
                if delay:
                    self.stall(delay)
        if stall_at is not None and stall_at >= sent:
            self.stall(sc.get("stall_seconds", 0))
        if cut is not None:
            raise Closed()
        if chunked:
            self.send(b"0\r\n\r\n")
        extra = sc.get("extra")
        if extra is not None or "extra_b64" in sc:
            self.send(extra.encode() if extra is not None else base64.b64decode(sc["extra_b64"]))

    def emit(self, data, chunked):
        if not data:
            return
        if chunked:
            self.send(b"%x\r\n" % len(data) + data + b"\r\n")
        else:
            self.send(data)


def status_line(status, reason=None):
    if reason is None:
        try:
            reason = HTTPStatus(status).phrase
        except ValueError:
            reason = "Status"
    return ("HTTP/1.1 %d %s\r\n" % (status, reason)).encode("latin-1")


def head_bytes(status, reason, headers):
    out = status_line(status, reason)
    for name, value in headers:
        out += ("%s: %s\r\n" % (name, value)).encode("utf-8")
    return out + b"\r\n"


def scripted_body(sc):
    if "body_b64" in sc:
        return base64.b64decode(sc["body_b64"])
    if "body" in sc:
        return sc["body"].encode("utf-8")
    if "json" in sc:
        return compact(sc["json"])
    if "json_padding" in sc:
        return json_padding(int(sc["json_padding"]))
    return b""


def json_padding(n):
    """A valid JSON object of exactly n bytes (n >= 8)."""
    if n < 8:
        raise ValueError("json_padding needs at least 8 bytes")
    return b'{"p":"' + b"x" * (n - 8) + b'"}'


class ApiHandler(socketserver.BaseRequestHandler):
    def handle(self):
        server = self.server
        sock = self.request
        sock.settimeout(120)
        # Answers go out as head and body in two writes; without this the body waits
        # for the client's delayed acknowledgement (about 40 ms per answer).
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        if server.tls is not None:
            try:
                sock = server.tls.wrap_socket(sock, server_side=True)
            except (ssl.SSLError, OSError):
                return  # the client refused the certificate, or went away
        else:
            try:
                if sock.recv(1, socket.MSG_PEEK) == b"\x16":
                    return  # a TLS handshake on the plain port: hang up at once
            except OSError:
                return
        rfile = sock.makefile("rb")
        try:
            served = 0
            while self.one_request(sock, rfile, served > 0):
                served += 1
        except (Closed, OSError, ValueError):
            pass
        finally:
            try:
                rfile.close()
                sock.close()
            except OSError:
                pass

    def one_request(self, sock, rfile, reused):
        server = self.server
        state = server.state
        request = read_head(rfile)
        if request is None:
            return False
        if request == "malformed":
            sock.sendall(head_bytes(400, None, [("Content-Length", "0"), ("Connection", "close")]))
            return False
        method, target, version, headers, head = request
        if (header(headers, "expect") or "").lower() == "100-continue":
            sock.sendall(b"HTTP/1.1 100 Continue\r\n\r\n")
        body = read_body(rfile, headers)
        path = target.split("?", 1)[0]
        listener = server.listener
        with state.lock:
            state.record(listener, server.tls is not None, method, target, version, headers, head, body)
            script = state.take_script(method, path, listener, reused)
        keep = (header(headers, "connection") or "").lower() != "close"
        if script is not None and not script.get("passthrough"):
            keep = bool(script.get("keep_alive", False)) and keep
            self.scripted(sock, state, script, keep)
            return keep
        status, out_headers, out = server.service.route(method, path, headers, body)
        size = out[2] if isinstance(out, tuple) else len(out)
        out_headers = list(out_headers)
        if script is not None:
            out_headers += [tuple(h) for h in script.get("headers", [])]
            if "content_length" in script:
                size = script["content_length"]
        if size is not None:
            out_headers.append(("Content-Length", str(size)))
        if script is not None:
            # Altered framing leaves the connection in an unknown state: close it.
            altered = any(k in script for k in ("content_length", "extra", "extra_b64", "headers"))
            keep = bool(script.get("keep_alive", not altered)) and keep
        if not keep:
            # Announced, as HTTP/1.1 asks, so a client never sends its next
            # request on a connection that is about to close.
            out_headers.append(("Connection", "close"))
        Answer(sock, state, script).write(head_bytes(status, None, out_headers), out)
        return keep

    def scripted(self, sock, state, sc, keep):
        answer = Answer(sock, state, sc)
        if sc.get("drop") or sc.get("reset"):
            answer.stall(sc.get("stall_before_status"))
            if sc.get("reset"):
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            raise Closed()
        if "raw" in sc or "raw_b64" in sc:
            raw = base64.b64decode(sc["raw_b64"]) if "raw_b64" in sc else sc["raw"].encode("utf-8")
            answer.write(None, raw)
            return
        status = int(sc.get("status", 302 if "redirect" in sc else 200))
        headers = [tuple(h) for h in sc.get("headers", [])]
        if "redirect" in sc:
            headers.append(("Location", sc["redirect"]))
        body = scripted_body(sc)
        chunked = bool(sc.get("chunked"))
        if chunked and header(headers, "transfer-encoding") is None:
            headers.append(("Transfer-Encoding", "chunked"))
        if "content_length" in sc:
            if sc["content_length"] is not None:
                headers.append(("Content-Length", str(sc["content_length"])))
        elif header(headers, "content-length") is None and not chunked:
            headers.append(("Content-Length", str(len(body))))
        if not keep and "headers" not in sc:
            headers.append(("Connection", "close"))
        answer.write(head_bytes(status, sc.get("reason"), headers), body, chunked)


def read_head(rfile):
    """The request line and headers as (method, target, version, headers, exact
    bytes); None when the connection ends first, "malformed" for a bad request line."""
    line = rfile.readline(65537)
    if not line:
        return None
    head = line
    headers = []
    while True:
        h = rfile.readline(65537)
        if not h:
            return None
        head += h
        h = h.rstrip(b"\r\n")
        if not h:
            break
        name, _, value = h.decode("utf-8", "replace").partition(":")
        headers.append([name, value.strip(" \t")])
    parts = line.rstrip(b"\r\n").decode("latin-1").split(" ")
    if len(parts) != 3:
        return "malformed"
    return parts[0], parts[1], parts[2], headers, head


def read_body(rfile, headers):
    if "chunked" in (header(headers, "transfer-encoding") or "").lower():
        body = b""
        while True:
            size = int(rfile.readline(1024).split(b";")[0].strip() or b"0", 16)
            if size == 0:
                while rfile.readline(65537).strip():
                    pass
                return body
            body += rfile.read(size)
            rfile.readline(16)
            if len(body) > MAX_REQUEST_BODY:
                raise ValueError("request body too large")
    length = header(headers, "content-length")
    if length is None:
        return b""
    n = int(length)
    if n < 0 or n > MAX_REQUEST_BODY:
        raise ValueError("bad request body length")
    return rfile.read(n)


class ApiServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def __init__(self, listener, tls, state, service):
        self.listener = listener
        self.tls = tls
        self.state = state
        self.service = service
        super().__init__(("127.0.0.1", 0), ApiHandler)


class ProxyHandler(socketserver.BaseRequestHandler):
    """An HTTP CONNECT proxy that tunnels only to this service."""

    def handle(self):
        server = self.server
        sock = self.request
        sock.settimeout(120)
        rfile = sock.makefile("rb", buffering=0)  # unbuffered: the tunnel's bytes stay in the socket
        try:
            request = read_head(rfile)
            if request is None or request == "malformed":
                return
            method, target, version, headers, head = request
            state = server.state
            with state.lock:
                state.record("proxy", False, method, target, version, headers, head, b"")
            host, _, port = target.rpartition(":")
            if method != "CONNECT":
                sock.sendall(head_bytes(405, None, [("Content-Length", "0"), ("Connection", "close")]))
                return
            if host == "hub.vantorel.test" and port == "443":
                port = server.https_port
            elif host not in ("127.0.0.1", "localhost") or not port.isdigit():
                sock.sendall(head_bytes(403, None, [("Content-Length", "0"), ("Connection", "close")]))
                return
            upstream = socket.create_connection(("127.0.0.1", int(port)), timeout=10)
        except (OSError, ValueError):
            return
        with upstream:
            sock.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            upstream.settimeout(None)
            sock.settimeout(None)
            pairs = [(sock, upstream), (upstream, sock)]

            def pump(src, dst):
                try:
                    while True:
                        data = src.recv(65536)
                        if not data:
                            break
                        dst.sendall(data)
                except OSError:
                    pass
                try:
                    dst.shutdown(socket.SHUT_WR)
                except OSError:
                    pass

            back = threading.Thread(target=pump, args=pairs[1], daemon=True)
            back.start()
            pump(*pairs[0])
            back.join()


class ProxyServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, state, https_port):
        self.state = state
        self.https_port = https_port
        super().__init__(("127.0.0.1", 0), ProxyHandler)


def tls_context(certs, name):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(os.path.join(certs, name + ".pem"), os.path.join(certs, name + ".key"))
    ctx.set_alpn_protocols(["http/1.1"])
    return ctx


# ---------------------------------------------------------------- control

def to_lines(value):
    """The JSON-free form of a record or a list of records (see the top)."""
    def enc(v):
        if isinstance(v, bool):
            v = "true" if v else "false"
        elif v is None:
            v = ""
        elif isinstance(v, (int, float)):
            v = str(v)
        elif not isinstance(v, str):
            v = compact(v).decode("utf-8")
        return base64.b64encode(v.encode("utf-8")).decode("ascii")

    out = []
    for record in (value if isinstance(value, list) else [value]):
        for key, v in record.items():
            if key.endswith("_b64"):
                out.append("%s %s" % (key, v))
            elif key == "headers":
                out.extend("header %s %s" % (enc(n), enc(x)) for n, x in v)
            else:
                out.append("%s %s" % (key, enc(v)))
        out.append("end")
    return ("\n".join(out) + "\n").encode("ascii")


class ControlHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, value, lines=False):
        if isinstance(value, bytes):
            body = value
        else:
            body = to_lines(value) if lines else compact(value)
        self.send_response(status)
        self.send_header("Content-Type", "text/plain" if lines else "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.dispatch("GET")

    def do_POST(self):
        self.dispatch("POST")

    def do_DELETE(self):
        self.dispatch("DELETE")

    def dispatch(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        path, _, query = self.path.partition("?")
        params = dict(p.partition("=")[::2] for p in query.split("&") if p)
        lines = params.get("format") == "lines"
        try:
            status, value = self.server.control.handle(method, path, params, raw)
        except (ValueError, KeyError, TypeError) as e:
            status, value = 400, {"error": "%s: %s" % (type(e).__name__, e)}
        if status == 204:
            self.send_response(204)
            self.send_header("Content-Length", "0")
            self.end_headers()
            self.server.control.after_answer()
            return
        self.answer(status, value, lines and status == 200)
        self.server.control.after_answer()


def package_view(package):
    """A package for the tests: its listed record's keys, the record itself, the file."""
    return dict(package["record"], record=package["record"], file=package["file"],
                listed=package["listed"])


class Control:
    def __init__(self, state, ports, stop):
        self.state = state
        self.ports = ports
        self.stop = stop
        self.stopping = False

    def after_answer(self):
        if self.stopping:
            self.stop.set()

    def handle(self, method, path, params, raw):
        s = self.state
        body = json.loads(raw) if raw and path not in ("/catalog", "/releases") else {}
        if (method, path) == ("GET", "/ports"):
            return 200, self.ports
        if (method, path) == ("POST", "/shutdown"):
            self.stopping = True
            return 200, {"stopping": True}
        if path == "/packages" and method == "POST":
            # Building an archive may take a while: do it outside the lock.
            package = s.make_package(body)
            with s.lock:
                s.add_package(package, body.get("position", "first"))
            return 200, package_view(package)
        with s.lock:
            if (method, path) == ("POST", "/reset"):
                s.reset()
                return 200, {"reset": True}
            if path == "/requests":
                if method == "DELETE":
                    s.requests = []
                    return 200, {"cleared": True}
                since = int(params.get("since", 0))
                return 200, [r for r in s.requests if r["seq"] > since]
            if path == "/script":
                if method == "POST":
                    items = body if isinstance(body, list) else [body]
                    for item in items:
                        if not isinstance(item, dict):
                            raise ValueError("a script is a JSON object")
                        item = dict(item)
                        scripted_body(item)  # a bad body fails here, not on the wire
                        item["_left"] = int(item.get("times", 1))
                        s.scripts.append(item)
                    return 200, {"scripts": len(s.scripts)}
                if method == "DELETE":
                    s.scripts = []
                    return 200, {"scripts": 0}
                return 200, s.scripts
            if (method, path) == ("POST", "/accounts"):
                return 200, s.put_account(body)
            if method == "GET" and path.startswith("/accounts/"):
                a = s.accounts.get(path[len("/accounts/"):])
                return (200, a) if a else (404, {"error": "no such account"})
            if (method, path) == ("POST", "/subscriptions"):
                a = s.accounts[body["login"]]
                entry = {"product": body["product"],
                         "expires_at": int(body.get("expires_at", now() + 30 * DAY))}
                a["subscriptions"].append(entry)
                return 200, a
            if (method, path) == ("POST", "/tokens"):
                login = body["login"]
                if login not in s.accounts:
                    return 404, {"error": "no such account"}
                expires_at = int(body.get("expires_at", now() + int(body.get("ttl", s.token_ttl))))
                return 200, {"login": login, "token": s.issue_token(login, expires_at),
                             "expires_at": expires_at}
            if (method, path) == ("POST", "/tokens/expire"):
                at = int(body.get("expires_at", now() - 1))
                n = 0
                for entry in s.tokens.values():
                    if body.get("login") in (None, entry["login"]):
                        entry["expires_at"] = at
                        n += 1
                return 200, {"expired": n}
            if path in ("/catalog", "/releases"):
                attr = path[1:] + "_override"
                if method == "POST":
                    setattr(s, attr, raw)
                elif method == "DELETE":
                    setattr(s, attr, None)
                current = s.catalog_body() if path == "/catalog" else s.releases_body()
                return 200, current if method == "GET" else {"bytes": len(current)}
            if (method, path) == ("GET", "/packages"):
                return 200, [package_view(p) for p in s.packages]
            if (method, path) == ("POST", "/orders/confirm"):
                for a in s.accounts.values():
                    for o in a["orders"]:
                        if o["id"] == body["id"]:
                            o["status"] = "confirmed"
                            until = int(body.get("expires_at", now() + 30 * DAY))
                            for pid in (o["products"] or [o["product"]]):
                                a["subscriptions"].append({"product": pid, "expires_at": until})
                            return 200, o
                return 404, {"error": "no such order"}
            if (method, path) == ("POST", "/config"):
                if "require_subscription" in body:
                    s.require_subscription = bool(body["require_subscription"])
                if "token_ttl" in body:
                    s.token_ttl = int(body["token_ttl"])
                return 200, {"require_subscription": s.require_subscription, "token_ttl": s.token_ttl}
            if (method, path) == ("GET", "/state"):
                return 200, {"accounts": s.accounts, "tokens": s.tokens, "scripts": s.scripts,
                             "require_subscription": s.require_subscription,
                             "token_ttl": s.token_ttl, "requests": len(s.requests)}
        return 404, {"error": "no such control path"}


class ControlServer(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, control):
        self.control = control
        super().__init__(("127.0.0.1", 0), ControlHandler)


# ---------------------------------------------------------------- main

def main():
    parser = argparse.ArgumentParser(description="Local Vantorel service")
    parser.add_argument("--certs", required=True, help="folder with server.pem, other-server.pem, ...")
    parser.add_argument("--data", help="folder for built archives (default: a temporary folder)")
    parser.add_argument("--demo", action="store_true", help="add the demo account")
    parser.add_argument("--watch-stdin", action="store_true", help="stop when standard input closes")
    args = parser.parse_args()

    own_data = args.data is None
    data_dir = args.data or tempfile.mkdtemp(prefix="vantorel-service-")
    os.makedirs(data_dir, exist_ok=True)
    state = State(data_dir, args.demo)
    service = Service(state)
    servers = {
        "https": ApiServer("https", tls_context(args.certs, "server"), state, service),
        "other_ca": ApiServer("other_ca", tls_context(args.certs, "other-server"), state, service),
        "wrong_name": ApiServer("wrong_name", tls_context(args.certs, "wrong-name"), state, service),
        "plain_http": ApiServer("plain_http", None, state, service),
    }
    servers["proxy"] = ProxyServer(state, servers["https"].server_address[1])
    ports = {name: srv.server_address[1] for name, srv in servers.items()}
    stop = threading.Event()
    control = ControlServer(Control(state, ports, stop))
    ports["control"] = control.server_address[1]
    ports["pid"] = os.getpid()
    for srv in list(servers.values()) + [control]:
        threading.Thread(target=srv.serve_forever, daemon=True).start()

    if args.watch_stdin:
        def watch():
            while sys.stdin.buffer.read(4096):
                pass
            stop.set()
        threading.Thread(target=watch, daemon=True).start()

    # A handler runs on the main thread between bytecodes, possibly while that
    # thread holds the event's lock inside wait(); calling stop.set() there
    # deadlocks. The handler only raises a flag that the loop below polls.
    signalled = []
    signal.signal(signal.SIGTERM, lambda *_: signalled.append(True))
    signal.signal(signal.SIGINT, lambda *_: signalled.append(True))
    sys.stdout.write(json.dumps(ports, separators=(",", ":")) + "\n")
    sys.stdout.flush()
    while not signalled and not stop.wait(0.1):
        pass
    if own_data:
        shutil.rmtree(data_dir, ignore_errors=True)
    # Handler threads may sit in stalls; end the process without waiting for them.
    os._exit(0)


if __name__ == "__main__":
    main()
