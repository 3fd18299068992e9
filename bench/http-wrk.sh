#!/usr/bin/env bash
# Speed of the web editor server, for people (CI does not run it).
#
# Builds console-probe in release mode, serves a page of 8 KB from a fresh
# page folder with the probe's serve verb, opens the session at the launch
# URL as a browser does (its cookie goes with every request), and runs wrk on
# loopback, for each number of connections, against
#   1. that page from the server,
#   2. the same file from nginx (one worker, no keep-alive, no access log),
#   3. the page data script 16_1.js?3 from the server,
# each with "Connection: close". Prints requests per second, the 50th and
# 99th percentile latencies, the ratio of the server's page rate to nginx's,
# and the server's page p99 at 16 connections against nginx's. The goals, on
# an idle machine: 0.3 times nginx's rate or more and a p99 of at most 5 ms
# for the page at 4 connections; at 16 connections a page p99 within 5 times
# nginx's.
#
#   bash bench/http-wrk.sh            # 10 s a run; 1, 4, 16 and 32 connections
#   DURATION=30s CONNECTIONS="8 16" bash bench/http-wrk.sh
#
# wrk and nginx-light come with scripts/install-deps.sh.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$source_dir/build-bench-http}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-1 4 16 32}

for tool in wrk nginx cmake python3; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (run scripts/install-deps.sh)" >&2; exit 1; }
done

echo "building console-probe in $build_dir (release)" >&2
mkdir -p "$build_dir"
if ! { cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DPBX_BUILD_TESTS=ON -DPBX_BUILD_BENCH=OFF &&
       cmake --build "$build_dir" --target console-probe -j4; } >"$build_dir/http-wrk-build.log" 2>&1; then
    cat "$build_dir/http-wrk-build.log" >&2
    exit 1
fi

work=$(mktemp -d)
probe_pid=
nginx_pid=
cleanup() {
    if [ -n "$probe_pid" ]; then
        # A probe that has ended takes nothing: bash may have closed its
        # descriptors by then (the failed write's message goes to /dev/null
        # with that one command), and its pipe may have no reader left.
        trap '' PIPE
        echo stop 2>/dev/null >&"$probe_input" || true
        exec {probe_input}>&-
        wait "$probe_pid" 2>/dev/null || true
    fi
    if [ -n "$nginx_pid" ]; then
        kill "$nginx_pid" 2>/dev/null || true
        wait "$nginx_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The page folder: an index page and a page of 8 KB, readable by nginx's
# worker, which runs as another user when nginx is started as root.
mkdir -p "$work/pages" "$work/nginx"
chmod 755 "$work" "$work/pages"
echo '<html><body>index</body></html>' >"$work/pages/hoshu.html"
python3 - "$work/pages/page.html" <<'EOF'
import sys
row = '<tr><td>0000</td><td>0312345678</td><td>NAME</td></tr>\n'
body = '<html><head><title>page</title></head><body><table>\n'
while len(body) + len(row) < 8 * 1024 - 30:
    body += row
body += '</table></body></html>\n'
open(sys.argv[1], 'w').write(body)
EOF

# The server, through the probe.
coproc probe { exec "$build_dir/tests/console-probe"; }
# The descriptors by number: bash unsets the array once the probe has ended.
probe_output=${probe[0]}
probe_input=${probe[1]}
probe_pid=$probe_PID
printf 'serve\t%s\thoshu.html\t1\n' "$work/pages" >&"$probe_input"
read -r launch <&"$probe_output"
case $launch in
    http://*) ;;
    *) echo "the server did not start: $launch" >&2; exit 1 ;;
esac
# The launch URL, as the browser opens it: "URL COOKIE" of the session.
read -r url cookie < <(python3 - "$launch" <<'EOF'
import http.client, sys
launch = sys.argv[1]
host = launch.split("/")[2]
connection = http.client.HTTPConnection(host, timeout=10)
connection.request("GET", launch[len("http://") + len(host):])
reply = connection.getresponse()
print("http://" + host + reply.getheader("Location"), reply.getheader("Set-Cookie").split(";")[0])
EOF
)

# nginx on a port the system chooses now.
nginx_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    keepalive_timeout 0;
    default_type text/html;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    server {
        listen 127.0.0.1:$nginx_port;
        root $work/pages;
    }
}
EOF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" &
nginx_pid=$!
for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$nginx_port") 2>/dev/null; then break; fi
    sleep 0.05
done

# One wrk run of the URL $3 with $2 connections, called $1 on errors:
# "requests/s p50 p99" (latencies in ms). Every run carries the session's
# cookie (nginx ignores it).
run() {
    wrk -t1 -c"$2" -d"$duration" --latency -H 'Connection: close' -H "Cookie: $cookie" "$3" | python3 -c '
import re, sys
text = sys.stdin.read()
def ms(label):
    m = re.search(r"^\s*" + label + r"\s+([\d.]+)(us|ms|s)\s*$", text, re.M)
    if not m: return float("nan")
    return float(m.group(1)) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[m.group(2)]
rate = re.search(r"Requests/sec:\s+([\d.]+)", text)
errors = re.search(r"Non-2xx or 3xx responses: (\d+)", text)
if errors: sys.stderr.write(sys.argv[1] + ": " + errors.group(1) + " replies not 2xx\n")
socket_errors = re.search(r"Socket errors: (.*)", text)
if socket_errors: sys.stderr.write(sys.argv[1] + ": socket errors " + socket_errors.group(1) + "\n")
print(rate.group(1) if rate else "nan", ms("50%"), ms("99%"))' "$1 ($2 connections)"
}

echo "load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg) (figures on a busy machine are lower)"
printf '%-28s %5s %12s %10s %10s\n' "target" "conn" "requests/s" "p50 ms" "p99 ms"
page_p99_16=nan
nginx_p99_16=nan
for c in $connections; do
    read -r page_rate page_p50 page_p99 < <(run "server page" "$c" "${url}page.html")
    read -r nginx_rate nginx_p50 nginx_p99 < <(run "nginx page" "$c" "http://127.0.0.1:$nginx_port/page.html")
    read -r data_rate data_p50 data_p99 < <(run "server data script" "$c" "${url}16_1.js?3")
    printf '%-28s %5s %12.0f %10.3f %10.3f\n' "server page (8 KB)" "$c" "$page_rate" "$page_p50" "$page_p99"
    printf '%-28s %5s %12.0f %10.3f %10.3f\n' "nginx page (8 KB)" "$c" "$nginx_rate" "$nginx_p50" "$nginx_p99"
    printf '%-28s %5s %12.0f %10.3f %10.3f\n' "server data script 16_1.js?3" "$c" "$data_rate" "$data_p50" "$data_p99"
    python3 - "$page_rate" "$nginx_rate" <<'EOF'
import sys
page, nginx = map(float, sys.argv[1:])
print(f"  ratio server/nginx: {page / nginx if nginx else float('nan'):.2f} (goal 0.30 or more)")
EOF
    if [ "$c" = 16 ]; then
        page_p99_16=$page_p99
        nginx_p99_16=$nginx_p99
    fi
done
echo "load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$page_p99_16" "$nginx_p99_16" <<'EOF'
import sys
page, nginx = map(float, sys.argv[1:])
ratio = page / nginx if nginx else float("nan")
print(f"page p99 at 16 connections: server {page:.3f} ms, nginx {nginx:.3f} ms, {ratio:.1f} times (goal 5 or less)")
EOF
