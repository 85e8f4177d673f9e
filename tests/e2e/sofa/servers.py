"""Servers on 127.0.0.1 for the program to reach: a radio station and a news
feed. Each records the requests it received."""
import datetime
import http.server
import json
import threading
import time
import urllib.parse

from .waiting import NotYet, wait_until

META_INTERVAL = 8192


def icy_block(title):
    meta = f"StreamTitle='{title}';".encode()
    blocks = (len(meta) + 15) // 16
    return bytes([blocks]) + meta.ljust(blocks * 16, b"\0")


class LocalServer:
    """A threaded HTTP server on a free port of 127.0.0.1; `routes` maps a
    path to a function(handler, query) that answers."""

    def __init__(self):
        self.requests = []  # (path, query, monotonic time)
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def do_GET(self):
                url = urllib.parse.urlsplit(self.path)
                query = dict(urllib.parse.parse_qsl(url.query))
                with server.lock:
                    server.requests.append((url.path, query, time.monotonic()))
                route = server.routes().get(url.path)
                try:
                    if route is None:
                        self.send_error(404)
                    else:
                        route(self, query)
                except (BrokenPipeError, ConnectionResetError):
                    pass

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def routes(self):
        return {}

    def url(self, path):
        return f"http://127.0.0.1:{self.httpd.server_address[1]}{path}"

    def requested(self, path):
        with self.lock:
            return [r for r in self.requests if r[0] == path]

    def wait_request(self, path, timeout, what=None):
        def probe():
            got = self.requested(path)
            if got:
                return got[0]
            raise NotYet(sorted({r[0] for r in self.requests}) or "no request at all")
        return wait_until(probe, timeout, what or f"a request for {path}")

    def close(self):
        self.stopping.set()
        self.httpd.shutdown()
        self.httpd.server_close()


class Station(LocalServer):
    """/live: an endless MP3 stream with Icecast headers whose in-band title
    is `title`. /late: the same after `delay` seconds of silence on the
    connection, as a station far away or busy."""

    def __init__(self, tone_file, title="첫 곡", delay=4.0):
        with open(tone_file, "rb") as f:
            self.mp3 = f.read()
        self.title, self.delay = title, delay
        super().__init__()

    def routes(self):
        return {"/live": self.live, "/late": self.late}

    def live(self, handler, query):
        metadata = handler.headers.get("Icy-MetaData") == "1"
        head = "ICY 200 OK\r\nicy-name: 나리온 FM\r\nContent-Type: audio/mpeg\r\n"
        if metadata:
            head += f"icy-metaint: {META_INTERVAL}\r\n"
        handler.wfile.write((head + "\r\n").encode())
        pending = b""
        # Ten minutes at most: longer than any test listens.
        for _ in range(300):
            if self.stopping.is_set():
                return
            pending += self.mp3
            while len(pending) >= META_INTERVAL:
                handler.wfile.write(pending[:META_INTERVAL])
                pending = pending[META_INTERVAL:]
                if metadata:
                    handler.wfile.write(icy_block(self.title))

    def late(self, handler, query):
        if self.stopping.wait(self.delay):
            return
        self.live(handler, query)


def _answer(handler, status, kind, body):
    handler.send_response(status)
    handler.send_header("Content-Type", kind)
    handler.send_header("Content-Length", str(len(body)))
    handler.end_headers()
    handler.wfile.write(body)


NEWS_TITLES = ["서울 아침 기온 영하로 떨어져", "수도권 미세먼지 오후부터 보통", "주말 동해안 대설 예비특보"]


class NewsFeed(LocalServer):
    """/news: an RSS 2.0 feed with Korean headlines, after `delay` seconds
    (a slow server) when one is given."""

    def __init__(self, delay=0.0):
        self.delay = delay
        super().__init__()

    def routes(self):
        return {"/news": self.news}

    def news(self, handler, query):
        if self.delay and self.stopping.wait(self.delay):
            return
        items = "".join(f"<item><title>{t}</title><link>http://127.0.0.1/{i}</link>"
                        f"<description>{t}</description></item>" for i, t in enumerate(NEWS_TITLES))
        body = (f'<?xml version="1.0" encoding="UTF-8"?><rss version="2.0"><channel>'
                f"<title>나리온 뉴스</title><link>http://127.0.0.1/</link>{items}</channel></rss>").encode()
        _answer(handler, 200, "application/rss+xml; charset=UTF-8", body)


class InfoServices(NewsFeed):
    """The weather service (in Open-Meteo's shapes, for Seoul), the maker's
    ad line and the news, on one host. With weather_status other than 200
    the weather requests fail with that status."""

    def __init__(self, weather_status=200):
        self.weather_status = weather_status
        super().__init__()

    def routes(self):
        return {"/news": self.news, "/v1/search": self.geocoding, "/v1/forecast": self.forecast,
                "/adline/adline.txt": self.ad_line}

    def host(self):
        return self.url("")

    def geocoding(self, handler, query):
        self._weather(handler, {"results": [{"id": 1835848, "name": "Seoul", "latitude": 37.566,
                                             "longitude": 126.9784, "country_code": "KR",
                                             "timezone": "Asia/Seoul", "country": "South Korea"}]})

    def forecast(self, handler, query):
        today = datetime.date.today()
        days = [(today + datetime.timedelta(days=i)).isoformat() for i in range(7)]
        self._weather(handler, {
            "latitude": 37.55, "longitude": 127.0, "utc_offset_seconds": 32400, "timezone": "Asia/Seoul",
            "current_units": {"time": "iso8601", "temperature_2m": "°C", "relative_humidity_2m": "%",
                              "weather_code": "wmo code"},
            "current": {"time": f"{today.isoformat()}T21:00", "interval": 900, "temperature_2m": 3.2,
                        "relative_humidity_2m": 55, "weather_code": 2},
            "daily_units": {"time": "iso8601", "weather_code": "wmo code"},
            "daily": {"time": days, "weather_code": [2, 61, 80, 3, 0, 45, 73]}})

    def _weather(self, handler, answer):
        if self.weather_status != 200:
            handler.send_error(self.weather_status)
            return
        _answer(handler, 200, "application/json; charset=utf-8", json.dumps(answer).encode())

    def ad_line(self, handler, query):
        _answer(handler, 200, "text/plain; charset=utf-8",
                "<ad>나리온 새 소식은 만든이의 웹 사이트에서</ad><link>http://127.0.0.1/</link>".encode())
