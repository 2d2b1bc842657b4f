#!/usr/bin/env python3
"""Load and abuse of a cardivo-services program on 127.0.0.1, each phase on fresh services:

  abuse        10,000 idle connections and 1,000 clients that drip a header line every 2 s, while
               16 normal clients ask GET /ping: the normal requests' latencies, and how many
               were answered
  fairness     1,000 keep-alive connections asking GET /ping at once: answers per connection
  throughput   leaf reads/s and acknowledged writes/s at 16 and 256 clients (wrk), on SQLite
               and on a throw-away PostgreSQL cluster (fsync and synchronous_commit on), and
               one writer's raw SQLite commit rate on the same disk
  leaderboard  GET /tournaments/<id>.json requests/s at 1k, 100k and 1M entrants (wrk)
  memory       the program's peak resident memory while 16 clients read a big subtree at once

Only 127.0.0.1 (and other loopback addresses as client sources) is used; every phase stops by
itself. Usage:
  bench/services-load.py --binary build/default/cardivo-services [--phases abuse,fairness,...]
                         [--before OTHER-BUILD] [--seconds 10] [--json out.json]
The figures go to standard output as one JSON object per phase, and together to --json.
"""
import argparse
import asyncio
import json
import multiprocessing
import os
import pwd
import re
import resource
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.request

ADMIN = "bench-admin-token"


def raise_fd_limit(n):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = min(hard, max(soft, n))
    resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))
    return want


class Services:
    """One cardivo-services process on a fresh data folder (or a given database)."""

    def __init__(self, binary, database="", extra=(), data_dir=None):
        self.dir = data_dir or tempfile.mkdtemp(prefix="cardivo-load-")
        args = [binary, "--listen", "127.0.0.1:0", "--data-dir", self.dir, "--tutorial-recorder", ""]
        if database:
            args += ["--database", database]
        help_text = subprocess.run([binary, "--help"], capture_output=True, text=True).stdout
        # Caps sized for the bench's own crowd, where the program has them.
        if "--max-connections" in help_text:
            args += ["--max-connections", "30000"]
        # Every client of the bench is one address and a few players: no per-client limits.
        if "--registrations-per-minute" in help_text:
            args += ["--registrations-per-minute", "0", "--entries-per-minute", "0",
                     "--reports-per-minute", "0", "--queued-reports", "0"]
        # The access log on, to a file as an operator keeps it, where the program has one.
        if "--access-log" in help_text:
            args += ["--access-log", os.path.join(self.dir, "access.log")]
        args += list(extra)
        env = dict(os.environ, CARDIVO_ADMIN_TOKEN=ADMIN)
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True, env=env)
        line = self.proc.stdout.readline()
        m = re.search(r"http://127\.0\.0\.1:(\d+)", line)
        if not m:
            raise RuntimeError("services did not start: " + line)
        self.port = int(m.group(1))
        self.base = "http://127.0.0.1:%d" % self.port

    def call(self, method, path, body=None, token=None, timeout=60):
        data = None if body is None else (body if isinstance(body, bytes) else json.dumps(body).encode())
        req = urllib.request.Request(self.base + path, data=data, method=method)
        if token:
            req.add_header("Authorization", "Bearer " + token)
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return r.status, r.read()
        except urllib.error.HTTPError as e:
            return e.code, e.read()

    def register(self):
        status, body = self.call("POST", "/players", {})
        j = json.loads(body)
        return j["id"], j["token"]

    def peak_rss_mb(self):
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024.0
        return 0.0

    def rss_mb(self):
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
        return 0.0

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def source(i, per=400):
    """A loopback source address for client i: a crowd spread like clients of many addresses."""
    n = i // per
    return "127.%d.%d.%d" % (10 + n // 65024, (n // 254) % 256, n % 254 + 1)


async def open_conn(port, src):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setblocking(False)
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    if src:
        sock.bind((src, 0))
    await asyncio.get_running_loop().sock_connect(sock, ("127.0.0.1", port))
    return await asyncio.open_connection(sock=sock)


async def ask(reader, writer, request):
    """Sends a keep-alive request and reads its answer; the status."""
    writer.write(request)
    await writer.drain()
    head = await reader.readuntil(b"\r\n\r\n")
    status = int(head[9:12])
    m = re.search(rb"(?i)content-length:\s*(\d+)", head)
    if m:
        await reader.readexactly(int(m.group(1)))
    return status


PING = b"GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"


def pct(values, p):
    if not values:
        return None
    v = sorted(values)
    return v[min(len(v) - 1, int(len(v) * p / 100.0))]


async def crowd(port, seconds, idle_n, slow_n, report):
    """The idle and slow connections, in a process of their own: a Python loop busy with 11,000
    sockets would otherwise delay the normal clients' own timing."""
    stop = asyncio.Event()
    opened = {"idle": 0, "slow": 0, "idle_closed": 0, "slow_closed": 0}

    async def idle(i):
        while not stop.is_set():
            try:
                r, w = await open_conn(port, source(i))
                opened["idle"] += 1
                read = asyncio.ensure_future(r.read(1))
                done = asyncio.ensure_future(stop.wait())
                await asyncio.wait([read, done], return_when=asyncio.FIRST_COMPLETED)
                if read.done():
                    opened["idle_closed"] += 1
                read.cancel()
                done.cancel()
                w.close()
            except (OSError, asyncio.IncompleteReadError):
                await asyncio.sleep(0.5)

    async def slow(i):
        while not stop.is_set():
            try:
                r, w = await open_conn(port, source(idle_n + i))
                opened["slow"] += 1
                w.write(b"GET /ping HTTP/1.1\r\n")
                while not stop.is_set():
                    await asyncio.sleep(2)
                    w.write(b"X-Drip: 1\r\n")
                    await w.drain()
                    if r.at_eof():
                        break
                opened["slow_closed"] += 1
                w.close()
            except (OSError, ConnectionError):
                await asyncio.sleep(0.5)

    tasks = [asyncio.ensure_future(idle(i)) for i in range(idle_n)]
    tasks += [asyncio.ensure_future(slow(i)) for i in range(slow_n)]
    await asyncio.sleep(seconds)
    stop.set()
    for t in tasks:
        t.cancel()
    await asyncio.gather(*tasks, return_exceptions=True)
    report.send(opened)


def run_crowd(port, seconds, idle_n, slow_n, report):
    raise_fd_limit(200000)
    asyncio.run(crowd(port, seconds, idle_n, slow_n, report))


async def abuse(port, seconds, idle_n=10000, slow_n=1000, normal_n=16):
    stop = asyncio.Event()
    # The crowd settles in for up to 5 s before the normal clients are timed, and stays until
    # they are done.
    settle = min(5, seconds)
    theirs, ours = multiprocessing.Pipe()
    crowd_proc = multiprocessing.Process(
        target=run_crowd, args=(port, settle + seconds + 1, idle_n, slow_n, ours))
    crowd_proc.start()
    latencies, failures = [], [0]

    async def normal(i):
        r = w = None
        while not stop.is_set():
            try:
                if w is None:
                    r, w = await open_conn(port, "127.0.0.1")
                t0 = time.monotonic()
                status = await asyncio.wait_for(ask(r, w, PING), 30)
                if status != 200:
                    failures[0] += 1
                latencies.append((time.monotonic() - t0) * 1000)
                await asyncio.sleep(0.01)
            except (OSError, asyncio.IncompleteReadError, asyncio.TimeoutError, ConnectionError):
                failures[0] += 1
                if w:
                    w.close()
                r = w = None

    await asyncio.sleep(settle)
    normals = [asyncio.ensure_future(normal(i)) for i in range(normal_n)]
    await asyncio.sleep(seconds)
    stop.set()
    await asyncio.wait(normals, timeout=35)
    for t in normals:
        t.cancel()
    await asyncio.gather(*normals, return_exceptions=True)
    opened = theirs.recv() if theirs.poll(60) else None
    crowd_proc.join(30)
    if crowd_proc.is_alive():
        crowd_proc.kill()
    return {"idle": idle_n, "slow": slow_n, "normal": normal_n,
            "pings_answered": len(latencies), "pings_failed": failures[0],
            "ping_p50_ms": pct(latencies, 50), "ping_p99_ms": pct(latencies, 99),
            "ping_max_ms": max(latencies) if latencies else None, "connections_opened": opened}


async def fairness(port, seconds, n=1000):
    stop = asyncio.Event()
    counts = [0] * n

    async def client(i):
        try:
            r, w = await open_conn(port, source(i, 250))
            while not stop.is_set():
                if await asyncio.wait_for(ask(r, w, PING), seconds + 30) == 200:
                    counts[i] += 1
        except (OSError, asyncio.IncompleteReadError, asyncio.TimeoutError, ConnectionError):
            pass

    tasks = [asyncio.ensure_future(client(i)) for i in range(n)]
    await asyncio.sleep(seconds)
    stop.set()
    await asyncio.wait(tasks, timeout=5)
    for t in tasks:
        t.cancel()
    await asyncio.gather(*tasks, return_exceptions=True)
    mean = sum(counts) / n
    return {"connections": n, "answers": sum(counts), "served": sum(1 for c in counts if c),
            "least": min(counts), "mean": mean, "least_over_mean": min(counts) / mean if mean else 0}


def wrk(url, connections, seconds, script=None):
    threads = min(connections, max(2, (os.cpu_count() or 4) // 2))
    args = ["wrk", "-t%d" % threads, "-c%d" % connections, "-d%ds" % seconds, "--latency"]
    if script:
        args += ["-s", script]
    out = subprocess.run(args + [url], capture_output=True, text=True).stdout
    m = re.search(r"Requests/sec:\s*([\d.]+)", out)
    non2xx = re.search(r"Non-2xx or 3xx responses:\s*(\d+)", out)
    errors = re.search(r"Socket errors:(.*)", out)
    return {"rps": float(m.group(1)) if m else 0.0,
            "non2xx": int(non2xx.group(1)) if non2xx else 0,
            "socket_errors": errors.group(1).strip() if errors else ""}


def wrk_script(folder, method, token, body=None):
    path = os.path.join(folder, "%s.lua" % method.lower())
    with open(path, "w") as f:
        f.write('wrk.method = "%s"\n' % method)
        f.write('wrk.headers["Authorization"] = "Bearer %s"\n' % token)
        f.write('wrk.headers["Content-Type"] = "application/json"\n')
        if body is not None:
            f.write("wrk.body = %s\n" % json.dumps(body))
    return path


def raw_sqlite_commits(folder, seconds=3):
    """One writer's commits a second with the services' own settings (WAL, synchronous=FULL)."""
    db = sqlite3.connect(os.path.join(folder, "raw.sqlite"), isolation_level=None)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("PRAGMA synchronous=FULL")
    db.execute("CREATE TABLE t(k TEXT PRIMARY KEY, v TEXT)")
    n, t0 = 0, time.monotonic()
    while time.monotonic() - t0 < seconds:
        db.execute("BEGIN")
        db.execute("INSERT OR REPLACE INTO t VALUES(?, ?)", ("k%d" % (n % 100), "v"))
        db.execute("COMMIT")
        n += 1
    return n / (time.monotonic() - t0)


class Postgres:
    """A throw-away cluster, durable as a deployment's: fsync and synchronous_commit on."""

    BIN = "/usr/lib/postgresql/15/bin"

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="cardivo-load-pg-")
        self.as_ = []
        if os.geteuid() == 0:
            pw = pwd.getpwnam("postgres")
            os.chown(self.dir, pw.pw_uid, pw.pw_gid)
            self.as_ = ["runuser", "-u", "postgres", "--"]
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        self.port = s.getsockname()[1]
        s.close()
        subprocess.run(self.as_ + [self.BIN + "/initdb", "-D", self.dir + "/data", "-A", "trust",
                                   "-U", "cardivo"], check=True, capture_output=True)
        subprocess.run(self.as_ + [self.BIN + "/pg_ctl", "-D", self.dir + "/data", "-w", "-l",
                                   self.dir + "/log", "-o",
                                   "-k %s -p %d -c listen_addresses=127.0.0.1 -c max_connections=400"
                                   % (self.dir, self.port), "start"], check=True,
                       capture_output=True)
        self.url = "postgresql://cardivo@127.0.0.1:%d/postgres" % self.port

    def stop(self):
        subprocess.run(self.as_ + [self.BIN + "/pg_ctl", "-D", self.dir + "/data", "-m", "fast",
                                   "stop"], capture_output=True)


def throughput(binary, seconds, database="", label="sqlite"):
    s = Services(binary, database)
    try:
        pid, token = s.register()
        user = "/db/users/%d" % pid
        s.call("PUT", user + "/leaf.json", "a leaf", token)
        get = wrk_script(s.dir, "GET", token)
        put = wrk_script(s.dir, "PUT", token, '"a written leaf"')
        out = {"store": label}
        for c in (16, 256):
            out["reads_%d" % c] = wrk(s.base + user + "/leaf.json", c, seconds, get)
            out["writes_%d" % c] = wrk(s.base + user + "/w.json", c, seconds, put)
        if not database:
            out["raw_sqlite_commits_per_s"] = raw_sqlite_commits(s.dir)
        return out
    finally:
        s.stop()


def leaderboard(binary, seconds):
    out = {}
    for entrants in (1000, 100000, 1000000):
        s = Services(binary)
        tid = "bench"
        now = int(time.time())
        status, body = s.call("POST", "/tournaments", {
            "id": tid, "startsAt": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(now - 60)),
            "endsAt": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(now + 3600))}, ADMIN)
        if status != 201:
            raise RuntimeError("cannot create a tournament: %d %s" % (status, body))
        s.stop()
        # Entrants with results written straight into the store: registering a million players
        # over HTTP would take the bench longer than the figure it measures.
        db = sqlite3.connect(os.path.join(s.dir, "services.sqlite"), isolation_level=None)
        db.execute("BEGIN")
        now_ms = now * 1000
        db.executemany(
            "INSERT INTO entries(tournament, player, name, entered_at, score, reported_at, record)"
            " VALUES(?, ?, ?, ?, ?, ?, x'00')",
            ((tid, i, "player %d" % i, now_ms - 50000, (i * 7919) % 100000, now_ms - 1000 + i % 1000)
             for i in range(entrants)))
        db.execute("COMMIT")
        db.close()
        s = Services(binary, data_dir=s.dir)
        try:
            status, _ = s.call("GET", "/tournaments/%s.json" % tid)
            r = wrk(s.base + "/tournaments/%s.json" % tid, 16, seconds)
            r["status"] = status
            out["entrants_%d" % entrants] = r
        finally:
            s.stop()
    return out


async def memory(binary, seconds, readers=16):
    s = Services(binary)
    try:
        pid, token = s.register()
        user = "/db/users/%d" % pid
        base_rss = s.rss_mb()
        # A player grows their subtree in 5,000-leaf writes until the services refuse or it
        # holds a million leaves.
        leaves, refusal = 0, None
        for batch in range(200):
            body = json.dumps({"b%d_%d" % (batch, i): i for i in range(5000)},
                              separators=(",", ":")).encode()
            status, answer = s.call("PATCH", user + "/big.json", body, token)
            if status != 200:
                refusal = "%d %s" % (status, answer.decode(errors="replace").strip())
                break
            leaves += 5000
        statuses = {}
        sizes = []

        def read():
            status, body = s.call("GET", user + ".json", None, token, timeout=120)
            statuses[status] = statuses.get(status, 0) + 1
            sizes.append(len(body))

        loop = asyncio.get_running_loop()
        t0 = time.monotonic()
        rounds = 0
        while time.monotonic() - t0 < seconds:
            await asyncio.gather(*[loop.run_in_executor(None, read) for _ in range(readers)])
            rounds += 1
        return {"leaves_written": leaves, "write_refused": refusal, "readers": readers,
                "rounds": rounds, "read_statuses": statuses, "largest_answer_bytes": max(sizes),
                "rss_before_mb": base_rss, "peak_rss_mb": s.peak_rss_mb(),
                "rss_after_mb": s.rss_mb()}
    finally:
        s.stop()


def run_phase(binary, phase, seconds):
    if phase == "abuse":
        s = Services(binary)
        try:
            return asyncio.run(abuse(s.port, seconds))
        finally:
            s.stop()
    if phase == "fairness":
        s = Services(binary)
        try:
            return asyncio.run(fairness(s.port, seconds))
        finally:
            s.stop()
    if phase == "throughput":
        r = {"sqlite": throughput(binary, seconds)}
        pg = Postgres()
        try:
            r["postgresql"] = throughput(binary, seconds, pg.url, "postgresql")
        finally:
            pg.stop()
        return r
    if phase == "leaderboard":
        return leaderboard(binary, seconds)
    if phase == "memory":
        return asyncio.run(memory(binary, seconds))
    sys.exit("unknown phase " + phase)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--before", help="another build of the program: each phase runs on it "
                    "first, then on --binary, so both columns share the machine's moment")
    ap.add_argument("--phases", default="abuse,fairness,throughput,leaderboard,memory")
    ap.add_argument("--seconds", type=int, default=10)
    ap.add_argument("--json")
    a = ap.parse_args()
    raise_fd_limit(200000)
    results = {}
    for phase in a.phases.split(","):
        t0 = time.monotonic()
        if a.before:
            r = {"before": run_phase(a.before, phase, a.seconds),
                 "after": run_phase(a.binary, phase, a.seconds)}
        else:
            r = run_phase(a.binary, phase, a.seconds)
        r["phase_seconds"] = round(time.monotonic() - t0, 1)
        results[phase] = r
        print(json.dumps({phase: r}), flush=True)
    if a.json:
        with open(a.json, "w") as f:
            json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
