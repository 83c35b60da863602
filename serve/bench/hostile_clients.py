#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# zzh serve against hostile clients on the loopback address: for each kind, many at once, the
# service's peak resident memory (VmHWM) afterwards, and what the clients got; then names asked for
# while 256 uploads that sent only their header are held; then the CPU that 1,000 idle kept-alive
# connections cost over ten seconds. Targets: under 100 MB resident, every name answered beside the
# held uploads, under 5 % of one core. Bounded in count and time; not part of the test suite.
# Usage: serve/bench/hostile_clients.py BUILD_DIR   (BUILD_DIR/bin holds zzh-serve and its data)
import json, os, re, resource, socket, subprocess, sys, threading, time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))
serve = subprocess.Popen([os.path.join(build, "bin", "zzh-serve"), "--listen", "127.0.0.1:0", "--timeout", "15",
                          "--data", os.path.join(build, "bin")], stderr=subprocess.PIPE, text=True)
port = int(re.search(r"127\.0\.0\.1:(\d+)/", serve.stderr.readline()).group(1))


def status(key):
    for line in open("/proc/%d/status" % serve.pid):
        if line.startswith(key + ":"):
            return int(line.split()[1])


def cpu_seconds():
    fields = open("/proc/%d/stat" % serve.pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def exchange(parts, pause=0.0, limit=60.0):
    """Sends the parts (a pause between them) and returns the first status line's code, or None."""
    s = socket.create_connection(("127.0.0.1", port))
    got = bytearray()
    done = threading.Event()

    def receive():
        s.settimeout(limit)
        try:
            while len(got) < 64:
                data = s.recv(65536)
                if not data:
                    break
                got.extend(data)
        except OSError:
            pass
        done.set()

    reader = threading.Thread(target=receive)
    reader.start()
    try:
        for i, part in enumerate(parts):
            if done.is_set():
                break
            if i and pause:
                time.sleep(pause)
            s.sendall(part() if callable(part) else part)
    except OSError:
        pass
    reader.join(limit)
    s.close()
    m = re.match(rb"HTTP/1\.[01] (\d{3})", bytes(got))
    return int(m.group(1)) if m else None


def post(body, fields=b""):
    return b"POST /api/v1/numbers HTTP/1.1\r\nHost: zzh\r\nContent-Type: application/json\r\n" + fields + \
        b"Content-Length: %d\r\n\r\n" % len(body) + body


long_names = json.dumps(["张" * 1000] * 330, ensure_ascii=False).encode()  # about 1 MB
two_long = json.dumps(["张" * 1000] * 2, ensure_ascii=False).encode()
one_long = json.dumps(["张" * 1000], ensure_ascii=False).encode()
chunk = b"%x\r\n%s\r\n" % (65536, b"a" * 65536)
header_line = b"X-Filler: " + b"a" * 65000 + b"\r\n"
kinds = [
    ("1 MB batch of 330 names of 1,000 characters", 21, lambda: exchange([post(long_names)])),
    ("batch of two names of 1,000 characters", 21, lambda: exchange([post(two_long)])),
    ("one name of 1,000 characters (6 MB answer)", 21, lambda: exchange([post(one_long)])),
    ("chunked body of 64 MB", 8, lambda: exchange(
        [b"POST /api/v1/numbers HTTP/1.1\r\nHost: zzh\r\nTransfer-Encoding: chunked\r\n\r\n"] + [chunk] * 1024)),
    ("64 MB of header fields", 8, lambda: exchange([b"GET /api/v1/health HTTP/1.1\r\n"] + [header_line] * 1024)),
    ("a header line every 0.1 s", 100, lambda: exchange(
        [b"GET /api/v1/health HTTP/1.1\r\n"] + [b"X-Slow: a\r\n"] * 300, pause=0.1)),
    ("two Content-Length fields", 50, lambda: exchange([post(b"[]", b"Content-Length: 3\r\n")])),
]
print("zzh serve against hostile clients (%s)" % os.path.join(build, "bin", "zzh-serve"))
print("at start: %d kB resident" % status("VmRSS"))
worst = 0
for what, count, run in kinds:
    answers = {}
    lock = threading.Lock()
    start = time.time()

    def one():
        code = run()
        with lock:
            answers[code] = answers.get(code, 0) + 1

    threads = [threading.Thread(target=one) for _ in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(120)
    peak = status("VmHWM")
    worst = max(worst, peak)
    print("%-46s x%-3d answers %-22s %5.1f s   peak %6d kB" % (what, count, dict(sorted(answers.items(), key=str)),
                                                             time.time() - start, peak))

# Uploads that send their header (announcing the largest body) and then nothing, held open while
# names are asked for: each GET must be answered, none asked to come again.
uploads = []
for _ in range(256):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"POST /api/v1/numbers HTTP/1.1\r\nHost: zzh\r\nContent-Type: application/json\r\n"
              b"Content-Length: 1048576\r\n\r\n")
    uploads.append(s)
time.sleep(1)
gets = {}
start = time.time()
for i in range(300):
    code = exchange([b"GET /api/v1/number?name=%E5%BC%A0%E4%B8%89 HTTP/1.1\r\nHost: zzh\r\nConnection: close\r\n\r\n"])
    gets[code] = gets.get(code, 0) + 1
held = time.time() - start
for s in uploads:
    s.close()
starved = sum(n for code, n in gets.items() if code != 200)
print("%-46s x%-3d answers %-22s %5.1f s   (256 held uploads, %d kB resident)" %
      ("GETs while header-only uploads are held", 300, dict(sorted(gets.items(), key=str)), held, status("VmRSS")))

idle = []
for _ in range(1000):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"GET /api/v1/health HTTP/1.1\r\nHost: zzh\r\n\r\n")
    idle.append(s)
for s in idle:
    s.settimeout(10)
    s.recv(4096)
time.sleep(1)
c0, t0 = cpu_seconds(), time.time()
time.sleep(10)
c1, t1 = cpu_seconds(), time.time()
share = 100 * (c1 - c0) / (t1 - t0)
print("1000 idle kept-alive connections: %.2f %% of one core over %.0f s, %d kB resident" %
      (share, t1 - t0, status("VmRSS")))
for s in idle:
    s.close()
serve.terminate()
serve.wait(30)
print("peak resident %d kB (target < 100 MB), idle %.2f %% of one core (target < 5 %%), %d GETs not answered "
      "beside held uploads (target 0)" % (worst, share, starved))
sys.exit(0 if worst < 100 * 1000 and share < 5 and starved == 0 else 1)
