"""Weather and news: with no network at all, on a box whose link leads
nowhere while a news server on 127.0.0.1 answers, and with every service
served on 127.0.0.1 (the program's KIVORA_FEED_HOST testing aid)."""
import time

from sofa.case import LEAVE_KEYS, SofaTest
from sofa.servers import InfoServices, NewsFeed
from sofa.waiting import stays

NO_CONNECTION = "인터넷에 연결하지 않아 내용을 표시하지 못할 수도 있습니다."
LEAVE_WITHIN = 3.0


class WeatherTest(SofaTest):
    def open_weather(self, news, feed_host=None):
        """The screen on a box cut off from the internet, whose news feed is
        `news`; with feed_host the weather and the ad line come from there."""
        self.launch(net="cut-off", news_url=news.url("/news"),
                    env={"KIVORA_FEED_HOST": feed_host} if feed_host else None)
        self.choose_main_row(5)
        self.display.wait_title("정보", what="the weather-and-news screen in front")

    def assert_stays_in_front(self, seconds):
        stays(lambda: (self.display.active_title() or "").startswith("정보"), seconds,
              "the weather-and-news screen in front", self.display.active_title)

    def test_served_locally(self):
        for key in LEAVE_KEYS:
            with self.subTest(key=key):
                services = self.serve(InfoServices())
                self.open_weather(services, feed_host=services.host())
                for path in ("/v1/search", "/v1/forecast", "/news", "/adline/adline.txt"):
                    services.wait_request(path, 10)
                self.assert_stays_in_front(2)
                self.display.grab().save_png(f"{self.area_folder}/weather_and_news.png")
                self.press(key)
                self.program.wait_idle(LEAVE_WITHIN, f"from the weather screen back to the idle screen with {key}")

    def test_weather_server_error_leaves_the_rest(self):
        services = self.serve(InfoServices(weather_status=503))
        self.open_weather(services, feed_host=services.host())
        services.wait_request("/v1/search", 10)
        # The news and the ad line still come; the failure stays inside the
        # screen, which is asked once per opening.
        for path in ("/news", "/adline/adline.txt"):
            services.wait_request(path, 10, f"{path} asked although the weather failed")
        self.assert_stays_in_front(3)
        for path in ("/news", "/adline/adline.txt"):
            self.assertEqual(len(services.requested(path)), 1, f"{path} asked once per opening")
        self.display.grab().save_png(f"{self.area_folder}/weather_failed.png")
        self.press("Escape")
        self.program.wait_idle(LEAVE_WITHIN)

    def test_no_network_shows_a_notice(self):
        for key in LEAVE_KEYS:
            with self.subTest(key=key):
                self.launch(net="none")
                self.choose_main_row(5)
                self.display.wait_title(NO_CONNECTION, what="the notice of no connection")
                self.press(key)
                self.program.wait_idle(LEAVE_WITHIN, f"the notice closed with {key}")

    def test_leaves_within_three_seconds(self):
        for key in LEAVE_KEYS:
            with self.subTest(key=key):
                news = self.serve(NewsFeed())
                self.open_weather(news)
                self.press(key)
                self.program.wait_idle(LEAVE_WITHIN, f"from the weather screen back to the idle screen with {key}")

    def test_news_comes_although_the_weather_fails(self):
        news = self.serve(NewsFeed())
        self.open_weather(news)
        news.wait_request("/news", 10, "the local news server asked, though the weather failed")
        # The failure stays inside the screen: nothing else comes to the
        # front, and the requests are not made again.
        self.assert_stays_in_front(3)
        self.assertEqual(len(news.requested("/news")), 1, "one news request per opening")
        self.press("Escape")
        self.program.wait_idle(LEAVE_WITHIN)

    def test_leaves_while_the_news_waits(self):
        for key in LEAVE_KEYS:
            with self.subTest(key=key):
                news = self.serve(NewsFeed(delay=30))
                self.open_weather(news)
                news.wait_request("/news", 10, "the local news server asked")
                time.sleep(0.3)
                self.press(key)
                self.program.wait_idle(LEAVE_WITHIN, f"{key} while the news waits")
