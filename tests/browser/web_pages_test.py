#!/usr/bin/python3
"""The editing pages in a real browser (headless Chromium through Selenium).

Each run drives one group of scenarios (--group NAME; --list prints the
names, one a line, for CTest): it starts console-probe, seeds it (a
speed-dial file, a typed setting, the call history), serves a copy of the
page folder with `serve`, starts a browser of its own and opens in it a
launch URL that `launch` answers, as the menu's button does; the server
answers with its session cookie and the pages' address, from which the
group's pages are driven. Each scenario keeps a screenshot in the output
folder. Every wait is for an event (the page's status line, an
answer of the probe) and is bounded by WAIT, which a loaded machine never
needs in full.
"""
import argparse
import functools
import http.client
import http.server
import os
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback

# Selenium drives the pages; listing the groups (which CMake does when it
# configures) needs none.
if __name__ != "__main__" or "--list" not in sys.argv:
    from selenium import webdriver
    from selenium.common.exceptions import TimeoutException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select, WebDriverWait

WAIT = 120  # seconds, the bound of every wait on the browser or the probe
HERE = os.path.dirname(os.path.abspath(__file__))

# The settings pages that the index lists (page 9 shows the lists of page 1);
# each is a group of its own, and the index group checks that the index
# lists these pages and no other.
SETTINGS_PAGES = (1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 17, 27)


def probe_escape(data):
    """The probe's form of bytes: \\xHH outside printable ASCII, \\\\ for a backslash."""
    out = []
    for b in data:
        if b == 0x5C:
            out.append("\\\\")
        elif 0x20 <= b <= 0x7E:
            out.append(chr(b))
        else:
            out.append("\\x%02X" % b)
    return "".join(out)


def sjis(text):
    return probe_escape(text.encode("cp932"))


class Probe:
    """console-probe on pipes: one request a line, one answer a line."""

    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def ask(self, line):
        self.process.stdin.write(line.encode("latin-1") + b"\n")
        self.process.stdin.flush()
        ready, _, _ = select.select([self.process.stdout], [], [], WAIT)
        if not ready:
            raise AssertionError("console-probe did not answer %r within %d s" % (line, WAIT))
        answer = self.process.stdout.readline()
        if not answer:
            raise AssertionError("console-probe ended on %r" % line)
        return answer.decode("latin-1").rstrip("\n")

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(WAIT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return self.process.returncode


SPEED_DIAL_COLUMNS = "短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G"
EXTENSION_COLUMNS = "収容位置,内線番号,内線名称,ヨミガナ"


def data_file(folder, name, columns, rows):
    """A data file to import: a header record, the column line and the rows
    (text, in CP932), each ended by CR LF."""
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(b"202612160000".ljust(190, b" ") + b"\r\n")
        for line in [columns] + rows:
            f.write(line.encode("cp932") + b"\r\n")
    return path


def speed_dial_file(folder):
    """The fixture rows as a speed-dial file."""
    with open(os.path.join(HERE, "speed_dial_block3.csv"), encoding="utf-8") as f:
        rows = f.read().splitlines()
    return data_file(folder, "sys-tan.txt", SPEED_DIAL_COLUMNS, rows)


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    options.add_argument("--headless=new")
    options.add_argument("--window-size=1400,1000")
    options.add_argument("--disable-gpu")
    options.add_argument("--disable-dev-shm-usage")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service(executable_path="/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(WAIT)
    driver.set_script_timeout(WAIT)
    return driver


def folder_files(root):
    found = set()
    for folder, _, files in os.walk(root):
        for name in files:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


class Scenarios:
    def __init__(self, probe, driver, url, launch, shots, work):
        self.probe = probe
        self.driver = driver
        self.url = url  # the pages' address, the token's path
        self.launch = launch  # the launch URL that opened the session
        self.shots = shots
        self.work = work

    # ---- helpers ----

    def open(self, path):
        self.driver.get(self.url + path)

    def wait_for(self, condition, what):
        try:
            return WebDriverWait(self.driver, WAIT).until(lambda d: condition(d))
        except TimeoutException:
            raise AssertionError("timed out waiting for " + what +
                                 "; status: " + self.status())

    def status(self):
        try:
            return self.driver.find_element(By.ID, "status").text
        except Exception:
            return "(no status line)"

    def wait_shown(self):
        """Until the page has read its data script and shows it."""
        def shown(d):
            try:
                status = d.find_element(By.ID, "status")
                return "表示しています" in status.text or "error" in status.get_attribute("class")
            except Exception:  # the page is being replaced
                return False
        self.wait_for(shown, "the page's data")
        status = self.driver.find_element(By.ID, "status")
        assert "error" not in status.get_attribute("class"), "the page says: " + status.text

    def field(self, name):
        return self.driver.find_element(By.NAME, name)

    def post_and_wait(self, field_name, expected):
        """Submits the form, then waits for the page that the reply loads
        again and for the field to show the value."""
        old = self.driver.find_element(By.ID, "editform")
        self.driver.find_element(By.ID, "send").click()
        self.wait_for(lambda d: self.stale(old), "the reply's page")
        self.wait_shown()
        value = self.field(field_name).get_attribute("value")
        assert value == expected, "%s shows %r after the post, not %r" % (field_name, value, expected)

    @staticmethod
    def stale(element):
        try:
            element.is_enabled()
            return False
        except Exception:
            return True

    def open_and_type(self, path, texts):
        """Opens a page, waits for its data and types the texts, (field name,
        text) in order."""
        self.open(path)
        self.wait_shown()
        for name, text in texts:
            self.type_into(name, text)

    def submit_refused(self):
        """Submits the form, which the page must refuse: nothing is posted
        and the status line says why."""
        form = self.driver.find_element(By.ID, "editform")
        self.driver.find_element(By.ID, "send").click()
        assert not self.stale(form), "the page posted the form"
        return self.status()

    def post_in_browser(self, path, body):
        """A form body posted from the browser (its cookies and its origin),
        as another page or tool would post it; answers the reply's status."""
        return self.driver.execute_async_script("""
            var done = arguments[arguments.length - 1];
            fetch(arguments[0], {method: 'POST', body: arguments[1],
                                 headers: {'Content-Type': 'application/x-www-form-urlencoded'}})
              .then(function (r) { return r.text().then(function () { done(r.status); }); },
                    function (e) { done(String(e)); });
        """, self.url + path, body)

    def expect_one_refusal(self, name, line):
        """After a post: the page says that one field was not stored, marks
        that field only and lists it with its reason."""
        status = self.status()
        assert not status.startswith("保存しました") and "保存されなかった項目が 1 件" in status, status
        marked = [e.get_attribute("name") for e in self.driver.find_elements(By.CSS_SELECTOR, "#editform .bad")]
        assert marked == [name], marked
        lines = [e.text for e in self.driver.find_elements(By.CSS_SELECTOR, "#report li")]
        assert lines == [line], lines

    def type_into(self, name, text):
        element = self.field(name)
        element.clear()
        element.send_keys(text)

    def shot(self, name):
        self.driver.save_screenshot(os.path.join(self.shots, name + ".png"))

    def http_status(self, url):
        """The status of a GET without the browser's cookie, redirects not
        followed."""
        rest = url[len("http://"):]
        host, path = rest[:rest.index("/")], rest[rest.index("/"):]
        connection = http.client.HTTPConnection(host, timeout=WAIT)
        try:
            connection.request("GET", path)
            return connection.getresponse().status
        finally:
            connection.close()

    def fetch_status(self, url):
        """The status of the page's own fetch of the URL: with the cookie."""
        return self.driver.execute_async_script(
            "var done = arguments[arguments.length - 1];"
            "fetch(arguments[0]).then(function (r) { done(r.status); }, function () { done(-1); });", url)

    # ---- scenarios ----

    def index_and_token(self):
        self.open("")
        self.wait_for(lambda d: d.find_elements(By.CSS_SELECTOR, "#settings li"), "the settings lists")
        assert self.driver.title == "電話帳・設定の編集", self.driver.title
        links = [a.get_attribute("href") for a in self.driver.find_elements(By.CSS_SELECTOR, "#settings a")]
        assert any(h.endswith("settings.html?1_5") for h in links), links
        self.shot("index")
        # The cookie is out of the pages' reach; a request needs it and the
        # token, and the launch URL served once.
        assert self.driver.execute_script("return document.cookie") == ""
        root = self.url[:self.url.index("/", len("http://"))]
        assert self.fetch_status(self.url + "hoshu.html") == 200
        assert self.fetch_status(root + "/hoshu.html") == 404
        assert self.http_status(self.url + "hoshu.html") == 404
        assert self.http_status(self.launch) == 404
        # A fresh launch URL (a second press of the button) opens the same
        # session once.
        fresh = self.probe.ask("launch")
        assert fresh.startswith("http://127.0.0.1:") and fresh != self.launch, fresh
        self.driver.get(fresh)
        self.wait_for(lambda d: d.current_url == self.url, "the pages' address after a fresh launch URL")
        assert self.http_status(fresh) == 404

    def other_origin_is_refused(self):
        """A page of another origin of this PC (another port: the same site,
        so the browser sends the cookie), even one that knows the token,
        can neither run a data script, nor frame the editor, nor post."""
        folder = tempfile.mkdtemp(prefix="pbx-other-origin-")
        with open(os.path.join(folder, "attack.html"), "w") as f:
            f.write("""<!DOCTYPE html><html><body>
<iframe id="frame" onload="window.framed = true" src="%(url)s"></iframe>
<script>
var s = document.createElement('script');
s.src = '%(url)s16_1.js?3';
s.onload = function () { window.result = 'ran ' + typeof arVals; };
s.onerror = function () { window.result = 'refused ' + typeof arVals; };
document.body.appendChild(s);
fetch('%(url)shoshu/settings.html?1_5', {method: 'POST', mode: 'no-cors', credentials: 'include',
  headers: {'Content-Type': 'application/x-www-form-urlencoded'}, body: 'h031=0'})
  .then(function () { window.posted = true; }, function () { window.posted = true; });
</script></body></html>""" % {"url": self.url})

        class Quiet(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *a, **k):
                super().__init__(*a, directory=folder, **k)

            def log_message(self, *a):
                pass

        other = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
        threading.Thread(target=other.serve_forever, daemon=True).start()
        try:
            before = self.probe.ask("249\t*031#")
            self.driver.get("http://127.0.0.1:%d/attack.html" % other.server_address[1])
            self.wait_for(lambda d: d.execute_script(
                "return !!(window.result && window.framed && window.posted)"), "the other origin's page")
            result = self.driver.execute_script("return window.result")
            assert result == "refused undefined", result
            self.shot("other_origin")
            self.driver.switch_to.frame(self.driver.find_element(By.ID, "frame"))
            try:
                framed = self.driver.execute_script("return document.title + '|' + document.body.innerText")
                assert "電話帳・設定の編集" not in framed, framed
                assert not self.driver.find_elements(By.CSS_SELECTOR, "#settings li")
            finally:
                self.driver.switch_to.default_content()
            assert self.probe.ask("249\t*031#") == before
        finally:
            other.shutdown()
            other.server_close()
            shutil.rmtree(folder, ignore_errors=True)

    def speed_dial_block(self):
        self.open("hoshu/16tansyuku_list.html?3")
        self.wait_shown()
        expected = {
            "m070_0100n1": "0312345678", "m070_0100n2": "山田商店", "m070_0100n3": "ﾔﾏﾀﾞｼｮｳﾃﾝ",
            "m070_0100n6": "1", "m070_0101n5": "02", "m070_0104n2": "ｱｲｳ", "m070_0104n6": "6",
            "m070_0149n2": "最後の番号", "m070_0149n5": "04", "m070_0102n1": "",
        }
        for name, value in expected.items():
            shown = self.field(name).get_attribute("value")
            assert shown == value, "%s shows %r, not %r" % (name, shown, value)
        assert len(self.driver.find_elements(By.CSS_SELECTOR, "#entries tr")) == 51
        # An empty entry shows no usage: the "0" it reads as is one that a
        # filled entry may not take.
        assert self.field("m070_0102n4").get_attribute("value") == ""
        assert Select(self.driver.find_element(By.ID, "selector")).first_selected_option.text.startswith(
            "短縮番号 0100")
        self.shot("speed_dial_block3")

    def speed_dial_japanese_name(self):
        self.open_and_type("hoshu/16tansyuku_list.html?3", [("m070_0105n1", "0311112222"), ("m070_0105n2", "テストソ"),
                                                            ("m070_0105n3", "ﾃｽﾄｿ"), ("m070_0105n4", "1")])
        self.post_and_wait("m070_0105n2", "テストソ")
        self.driver.refresh()
        self.wait_shown()
        assert self.field("m070_0105n2").get_attribute("value") == "テストソ"
        self.shot("speed_dial_posted")
        answer = self.probe.ask("sd\t105").split("\t")
        assert answer[:4] == ["0311112222", sjis("テストソ"), sjis("ﾃｽﾄｿ"), "1"], answer
        # The entries around it keep what they held.
        assert self.probe.ask("sd\t104").split("\t")[1] == sjis("ｱｲｳ")

    def speed_dial_length_check(self):
        self.open("hoshu/16tansyuku_list.html?3")
        self.wait_shown()
        self.type_into("m070_0106n1", "0399")
        self.type_into("m070_0106n2", "あいうえおかきくけこさ")  # 22 bytes
        form = self.driver.find_element(By.ID, "editform")
        self.driver.find_element(By.ID, "send").click()
        assert not self.stale(form), "a name of 22 bytes was posted"
        assert "長すぎます" in self.status(), self.status()
        assert self.field("m070_0106n2").get_attribute("class") == "bad"
        self.shot("speed_dial_too_long")
        assert self.probe.ask("sd\t106").split("\t")[0] == ""
        # The byte count of the checks: half-width katakana and ASCII one
        # byte, every other character two; and what Shift_JIS cannot carry.
        cases = [
            ("ｱ" * 20, ""), ("ｱ" * 21, "長すぎます"), ("あ" * 10, ""), ("あ" * 9 + "ab", ""),
            ("あ" * 10 + "a", "長すぎます"), ("①髙ソ", ""), ("한", "使えない文字"), ("\U0001F600", "使えない文字"),
            ("a,b", "は使えません"), ("a<b", "は使えません"), ("", ""),
        ]
        for text, expected in cases:
            message = self.driver.execute_script("return pbx.checkText('名前', arguments[0], 20)", text)
            assert (expected in message) if expected else message == "", (text, message)
        # A reading is turned into half-width characters before it goes, and
        # what has no half-width form is refused.
        readings = [
            ("テストソ", "ﾃｽﾄｿ", ""), ("ガギグパピプヴ", "ｶﾞｷﾞｸﾞﾊﾟﾋﾟﾌﾟｳﾞ", ""), ("ひらがな", "ﾋﾗｶﾞﾅ", ""),
            ("ＡＢＣ　１２３ー", "ABC 123ｰ", ""), ("ﾔﾏﾀﾞ", "ﾔﾏﾀﾞ", ""), ("ヵ", "ヵ", "半角カナと英数字"),
            ("山田", "山田", "半角カナと英数字"), ("ｱ，", "ｱ,", "は使えません"), ("ｱ" * 20, "ｱ" * 20, ""),
            ("ガ" * 10 + "ア", "ｶﾞ" * 10 + "ｱ", "長すぎます"),
        ]
        for text, half, expected in readings:
            answer = self.driver.execute_script(
                "var h = pbx.toHalfWidth(arguments[0]); return [h, pbx.checkReading('ヨミガナ', h, 20)];", text)
            assert answer[0] == half, (text, answer)
            assert (expected in answer[1]) if expected else answer[1] == "", (text, answer)

    def speed_dial_full_width_reading(self):
        """A reading typed in full-width katakana is stored in half-width."""
        self.open_and_type("hoshu/16tansyuku_list.html?3",
                           [("m070_0106n1", "0312"), ("m070_0106n3", "カブシキガイシャ"), ("m070_0106n4", "2")])
        self.post_and_wait("m070_0106n3", "ｶﾌﾞｼｷｶﾞｲｼｬ")
        assert self.status().startswith("保存しました"), self.status()
        assert self.probe.ask("sd\t106").split("\t")[2] == sjis("ｶﾌﾞｼｷｶﾞｲｼｬ")

    def speed_dial_counts_what_was_stored(self):
        """The block goes whole, but the page counts the rows that the post
        changed; a block posted as it stands changed nothing."""
        self.open_and_type("hoshu/16tansyuku_list.html?3",
                           [("m070_0120n1", "0451"), ("m070_0120n4", "1"), ("m070_0121n1", "0452"),
                            ("m070_0121n4", "2"), ("m070_0122n2", "ｻﾝｹﾞﾝﾒ"), ("m070_0122n1", "0453"),
                            ("m070_0122n4", "3")])
        self.post_and_wait("m070_0122n1", "0453")
        assert self.status().startswith("保存しました（3 件）"), self.status()
        self.post_and_wait("m070_0122n1", "0453")
        assert self.status().startswith("変更はありませんでした"), self.status()

    def speed_dial_duplicate_note(self):
        """Duplicate numbers are stored and said so on the page."""
        self.open("hoshu/16tansyuku_list.html?3")
        self.wait_shown()
        usage = self.field("m070_0100n4").get_attribute("value")
        self.type_into("m070_0109n1", self.field("m070_0100n1").get_attribute("value"))
        self.type_into("m070_0109n4", usage)
        self.post_and_wait("m070_0109n4", usage)
        assert self.status().startswith("保存しました"), self.status()
        notes = [e.text for e in self.driver.find_elements(By.CSS_SELECTOR, "#report li.note")]
        assert notes == ["短縮番号0100番と0109番が重複して登録されています。\n"
                         "このままファイルの保存やダウンロードも可能ですが確認してください。"], notes

    def speed_dial_new_entry_needs_usage(self):
        """A new entry left at its default usage (none) is refused by the
        page, which names the field; nothing is posted."""
        # The posts before this one showed no message, nor does any post.
        assert self.probe.ask("messages") == ""
        self.open("hoshu/16tansyuku_list.html?3")
        self.wait_shown()
        assert self.field("m070_0107n4").get_attribute("value") == ""
        self.type_into("m070_0107n1", "0455")
        status = self.submit_refused()
        assert "短縮番号 0107 の用途" in status and "1～7 か内線番号" in status, status
        assert self.field("m070_0107n4").get_attribute("class") == "bad"
        self.type_into("m070_0107n4", "0")
        assert "1～7 か内線番号" in self.submit_refused()
        self.shot("speed_dial_usage_refused")
        assert self.probe.ask("sd\t107").split("\t")[0] == ""

    def speed_dial_refused_usage(self):
        """The 31st entry that names an extension: the page posts it, the
        stores keep its usage out, and the page says so for that field and
        does not say it saved everything."""
        # The reader takes a file whose first row is entry 0 (here left empty).
        rows = ["0000,,,,0,01,0"] + ["%04d,0399%04d,,,102,01,0" % (1000 + n, n) for n in range(30)]
        assert self.probe.ask("import\t1\t" + data_file(self.work, "full.txt", SPEED_DIAL_COLUMNS, rows)) == "0"
        self.open_and_type("hoshu/16tansyuku_list.html?21",
                           [("m070_1030n1", "0398"), ("m070_1030n4", "102"), ("m070_1030n5", "01")])
        assert self.field("m070_1029n4").get_attribute("value") == "102"
        self.post_and_wait("m070_1030n1", "0398")
        self.expect_one_refusal("m070_1030n4", "短縮番号 1030 の用途: 内線 102 にはすでに 30 件の短縮番号があるため、"
                                               "用途は保存されませんでした。")
        self.shot("speed_dial_usage_kept_out")
        assert self.probe.ask("sd\t1030").split("\t")[3] != "102"

    def speed_dial_unshowable_name(self):
        """A name whose bytes have no character (its trail byte a backslash)
        leaves the block's page whole, and keeps its bytes while the user
        edits other entries; its own entry asks for the name anew. So does a
        user-defined character, which the browser shows but would send as a
        character reference."""
        self.open("hoshu/16tansyuku_list.html?1")
        self.wait_shown()
        assert self.post_in_browser("hoshu/16tansyuku_list.html?1",
                                    "m070_0005n1=0311&m070_0005n2=A%85%5C&m070_0005n4=1"
                                    "&m070_0007n1=0314&m070_0007n2=B%F0%40&m070_0007n4=1") == 200
        self.open("hoshu/16tansyuku_list.html?1")
        self.wait_shown()
        assert len(self.driver.find_elements(By.CSS_SELECTOR, "#entries tr")) == 51
        name = self.field("m070_0005n2")
        assert name.get_attribute("value") == "A\ufffd\\", repr(name.get_attribute("value"))
        assert name.get_attribute("class") == "keep"
        assert self.field("m070_0007n2").get_attribute("class") == "keep"
        self.type_into("m070_0006n1", "0312")
        self.type_into("m070_0006n4", "1")
        self.post_and_wait("m070_0006n1", "0312")
        assert self.probe.ask("sd\t5").split("\t")[1] == probe_escape(b"A\x85\x5C")
        assert self.probe.ask("sd\t7").split("\t")[1] == probe_escape(b"B\xF0\x40")
        self.type_into("m070_0005n1", "0313")
        assert "入れ直してください" in self.submit_refused()
        self.type_into("m070_0005n2", "ABC")
        self.post_and_wait("m070_0005n2", "ABC")
        self.shot("speed_dial_unshowable_name")

    def settings_list(self):
        assert self.probe.ask("249\t*031#").startswith("031=1c")
        self.open("hoshu/settings.html?1_5")
        self.wait_shown()
        inputs = self.driver.find_elements(By.CSS_SELECTOR, "#settings input[type=text]")
        values = self.driver.execute_script("return arVals.length")
        assert len(inputs) == values and values > 0, (len(inputs), values)
        assert self.field("h031").get_attribute("value") == "1"
        self.type_into("h031", "0")
        self.post_and_wait("h031", "0")
        self.shot("settings_1_5")
        assert self.probe.ask("249\t*031#").startswith("031=0c")
        # A single field is posted after a field whose name it begins with.
        order = self.driver.execute_script("""
            var table = document.createElement('table'), inputs = [];
            ['h9141_1', 'h9141_2', 'h9141_10', 'h009_1sn1'].forEach(function (name) {
              var tr = table.insertRow(), input = pbx.input(name, '', name, 4);
              tr.insertCell().appendChild(input);
              input.disabled = name === 'h9141_2';
              inputs.push(input);
            });
            pbx.orderPosted(inputs);
            return Array.prototype.map.call(table.querySelectorAll('input'), function (i) { return i.name; });
        """)
        assert order == ["h9141_10", "h9141_1", "h9141_2", "h009_1sn1"], order

    def settings_page_links(self):
        """The links of the index's settings lists, by settings page."""
        self.open("")
        self.wait_for(lambda d: d.find_elements(By.CSS_SELECTOR, "#settings li"), "the settings lists")
        by_page = {}
        for a in self.driver.find_elements(By.CSS_SELECTOR, ".lists a"):
            href = a.get_attribute("href")
            page = int(href[href.index("settings.html?") + len("settings.html?"):].split("_")[0])
            by_page.setdefault(page, []).append(href)
        return by_page

    def index_lists_every_settings_page(self):
        pages = self.settings_page_links()
        assert sorted(pages) == list(SETTINGS_PAGES), sorted(pages)
        assert sum(len(links) for links in pages.values()) > 100, pages

    def settings_refusals(self):
        """What the settings page takes is what the console stores: digits
        only, as many as the field takes, fields that nothing stores read
        only, and a value that the console refuses reported as refused."""
        self.open("hoshu/settings.html?1_1")
        self.wait_shown()
        # h009: one data field, the other values of its show are shown only.
        # Its show writes "000", its field takes two digits: the page shows
        # the value as the field takes it.
        data = self.field("h009_101sn1")
        assert data.get_attribute("readonly") is None
        assert (data.get_attribute("value"), data.get_attribute("maxlength")) == ("00", "2")
        for k in (2, 3, 4):
            assert self.field("h009_101sn%d" % k).get_attribute("value") == "000", k
            assert self.field("h009_101sn%d" % k).get_attribute("readonly") == "true", k
        # A value longer than its field is shown in the field's digits when
        # it is the same number, else whole, in a field that takes it whole
        # (the check then names the field's digits).
        for value, most, shown, room in (("000", 2, "00", 2), ("0", 2, "0", 2), ("0012", 3, "012", 3),
                                         ("192", 2, "192", 3)):
            answer = self.driver.execute_script(
                "var layout = {min: 1, max: arguments[1]}, v = pbx.roomValue(arguments[0], layout);"
                "return [v, pbx.roomOf(v, layout)];", value, most)
            assert answer == [shown, room], (value, answer)
        assert self.field("h001_1").get_attribute("maxlength") == "3"
        for text, expected in (("1*3", "* # は使えません"), ("1#", "* # は使えません"), ("12", "3 桁で"),
                               ("", "値を入力して")):
            self.driver.execute_script("arguments[0].value = arguments[1]", self.field("h001_1"), text)
            status = self.submit_refused()
            assert expected in status and "コマンド 001" in status, (text, status)
        # Digits beyond the field's room cannot be typed.
        self.type_into("h001_1", "1023")
        assert self.field("h001_1").get_attribute("value") == "102"
        self.driver.execute_script("arguments[0].value = '1023'", self.field("h001_1"))
        assert "3 桁で" in self.submit_refused()
        self.driver.refresh()
        self.wait_shown()
        # 002 takes one digit, but the console refuses 2.
        assert self.probe.ask("249\t*002#").startswith("002=1c")
        self.type_into("h002", "2")
        self.post_and_wait("h002", "1")
        self.expect_one_refusal("h002", "コマンド 002: 設定がこの値を受け付けませんでした（範囲外の値など）。")
        self.shot("settings_refused")

    def every_settings_list(self, page):
        """Every list of a settings page names its fields as the page data
        does: as many inputs as values, for plain, paged and per-extension
        lists."""
        links = self.settings_page_links().get(page, [])
        assert links, "the index lists nothing of settings page %d" % page
        for link in links:
            self.driver.get(link)
            self.wait_shown()
            inputs = len(self.driver.find_elements(By.CSS_SELECTOR, "#settings input[type=text]"))
            values = self.driver.execute_script("return arVals.length")
            assert inputs == values, "%s: %d inputs for %d values" % (link, inputs, values)
        if page == 3:
            self.open("hoshu/settings.html?3_19_4")
            self.wait_shown()
            self.shot("settings_paged_3_19_4")

    def keys(self):
        """A telephone key and a console key changed; the keys left alone
        are not posted and keep what they held."""
        before = self.probe.ask("keytext\t101\t2")
        self.open("hoshu/keys_tel.html?101")
        self.wait_shown()
        self.type_into("i92_101_01n2", "F")
        self.type_into("i92_101_01n3", "102")
        self.post_and_wait("i92_101_01n3", "102")
        assert self.driver.find_element(By.CSS_SELECTOR, "#keys td.label").text.startswith("内線ﾜﾝﾀｯﾁ:102")
        self.shot("keys_telephone")
        assert self.probe.ask("keytext\t101\t1").startswith("F,102\t")
        assert self.probe.ask("keytext\t101\t2") == before
        assert self.status().startswith("保存しました"), self.status()
        # A key given no function (A) is held as outside line 0, and the page
        # takes that for what was posted.
        self.type_into("i92_101_03n2", "A")
        self.post_and_wait("i92_101_03n3", "00")
        assert self.status().startswith("保存しました"), self.status()
        assert self.probe.ask("keytext\t101\t3").startswith("B,00\t"), self.probe.ask("keytext\t101\t3")

        self.open("hoshu/keys_dss.html?101")
        self.wait_shown()
        self.type_into("i14_101_03_2n2", "F_103")
        self.post_and_wait("i14_101_03_2n2", "F_103")
        assert self.status().startswith("保存しました"), self.status()
        assert self.field("i14_101_03_1n2").get_attribute("value") == "A_00"
        self.shot("keys_console")

    def history_block(self):
        self.open("hoshu_icmhst.html?1")
        self.wait_shown()
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#records tr")[1:]
        assert len(rows) == 50, len(rows)
        kinds = {"インターホン", "KEMTORU", "一般内線"}
        seen, undated = set(), 0
        for row in rows:
            cells = [c.text for c in row.find_elements(By.TAG_NAME, "td")]
            assert len(cells) == 16, cells
            if cells[1]:
                assert cells[6] in kinds and cells[8] in ("応答", "不応答"), cells
                seen.add(cells[6])
            else:
                undated += 1
                assert cells[6] == cells[8] == cells[11] == cells[14] == "", cells
        assert seen == kinds and undated > 0, (seen, undated)
        self.shot("history_block1")

    def extension_ranges(self):
        """Each range is labelled by the positions it lists; a position shows
        the extension number it holds."""
        assert self.probe.ask("import\t2\t" + data_file(self.work, "naisen.txt", EXTENSION_COLUMNS,
                                                         ["201,555,,"])) == "0"
        self.open("hoshu/17tel_naisen.html?3")
        self.wait_shown()
        label = Select(self.driver.find_element(By.ID, "selector")).first_selected_option.text
        # The page's wave dash is CP932 0x8160, which the browser reads as U+FF5E.
        assert label == "収容位置 201～248", label
        first = [c.text for c in self.driver.find_elements(By.CSS_SELECTOR, "#entries tr")[1]
                 .find_elements(By.CSS_SELECTOR, "td.no")]
        assert first[:2] == ["201", "555"], first
        self.shot("extension_range3")

    def extension_full_width_reading(self):
        self.open_and_type("hoshu/17tel_naisen.html?1", [("m072_102n3", "ソウムカ")])
        self.post_and_wait("m072_102n3", "ｿｳﾑｶ")
        assert self.status().startswith("保存しました"), self.status()
        assert self.probe.ask("ext\t102").split("\t")[2] == sjis("ｿｳﾑｶ")

    def extension_unshowable_name(self):
        """A directory name without a character keeps the page whole and its
        bytes while other rows are edited."""
        self.open("hoshu/17tel_naisen.html?1")
        self.wait_shown()
        assert self.post_in_browser("hoshu/17tel_naisen.html?1", "m072_103n2=%82%5C&m072_103n3=") == 200
        self.open("hoshu/17tel_naisen.html?1")
        self.wait_shown()
        assert self.field("m072_103n2").get_attribute("class") == "keep"
        self.type_into("m072_104n2", "経理")
        self.post_and_wait("m072_104n2", "経理")
        assert self.probe.ask("ext\t103").split("\t")[1] == probe_escape(b"\x82\x5C")
        self.type_into("m072_103n3", "ｱ")
        assert "入れ直してください" in self.submit_refused()

    def extension_name_and_stop(self):
        self.open("hoshu/17tel_naisen.html?1")
        self.wait_shown()
        assert self.driver.find_element(By.CSS_SELECTOR, "#entries td.no").text == "101"
        self.type_into("m072_101n2", "受付")
        self.type_into("m072_101n3", "ｳｹﾂｹ")
        self.post_and_wait("m072_101n2", "受付")
        self.driver.refresh()
        self.wait_shown()
        assert self.field("m072_101n3").get_attribute("value") == "ｳｹﾂｹ"
        self.shot("extension_list1")
        assert self.probe.ask("stop") == "ok"
        answer = self.probe.ask("ext\t101").split("\t")
        assert answer == ["101", sjis("受付"), sjis("ｳｹﾂｹ")], answer


def groups():
    """The groups of scenarios, by name: each runs as one CTest test, in a
    browser and a probe of its own. A group's scenarios run in order and may
    build on each other."""
    found = {
        "index": ["index_and_token", "index_lists_every_settings_page"],
        "other_origin": ["other_origin_is_refused"],
        "speed_dial": ["speed_dial_block", "speed_dial_japanese_name", "speed_dial_length_check",
                       "speed_dial_full_width_reading", "speed_dial_counts_what_was_stored", "speed_dial_duplicate_note",
                       "speed_dial_new_entry_needs_usage", "speed_dial_refused_usage", "speed_dial_unshowable_name"],
        "settings": ["settings_list", "settings_refusals"],
        "keys": ["keys"],
        "history": ["history_block"],
        "extension": ["extension_ranges", "extension_full_width_reading", "extension_unshowable_name",
                      "extension_name_and_stop"],
    }
    for page in SETTINGS_PAGES:
        found["settings_page_%02d" % page] = [("every_settings_list", page)]
    return found


def run_group(args, scenario_names):
    work = tempfile.mkdtemp(prefix="pbx-web-pages-")
    pages = os.path.join(work, "HTMLFiles")
    shutil.copytree(args.pages, pages)
    before = folder_files(pages)
    # The server takes any other path holding ".js" for a page data script.
    misnamed = [f for f in before if ".js" in f and not f.startswith("common" + os.sep)]
    if misnamed:
        print("files outside common/ whose names hold .js: %s" % sorted(misnamed))
        return 1
    probe = Probe(args.probe)
    driver = None
    failures = []
    try:
        url = probe.ask("serve\t%s\thoshu.html\t0" % pages)
        assert url.startswith("http://127.0.0.1:"), url
        assert probe.ask("import\t1\t" + speed_dial_file(work)) == "0"
        assert probe.ask("1\t*0311#").startswith("031=1P")
        history = probe.ask("history\t60")
        assert not history.startswith("error"), history

        driver = start_browser()
        # A launch URL drawn once the browser runs, since a launch code is
        # good for a short time only (the one that serve answered may have
        # passed it while a loaded machine started the browser), opened as
        # the menu opens the browser at it: the server sets its cookie and
        # sends the browser on to the pages' address.
        url = probe.ask("launch")
        assert url.startswith("http://127.0.0.1:"), url
        driver.get(url)
        launch, url = url, driver.current_url
        assert url.startswith("http://127.0.0.1:") and url != launch and url.endswith("/"), (launch, url)
        s = Scenarios(probe, driver, url, launch, args.out, work)
        for entry in scenario_names:
            name, arguments = (entry, ()) if isinstance(entry, str) else (entry[0], entry[1:])
            label = name + "".join("_%s" % a for a in arguments)
            scenario = functools.partial(getattr(s, name), *arguments)
            started = time.monotonic()
            try:
                scenario()
                print("ok   %s (%.1f s)" % (label, time.monotonic() - started))
            except Exception:
                failures.append(label)
                print("FAIL %s (%.1f s)" % (label, time.monotonic() - started))
                traceback.print_exc()
                try:
                    s.shot("failed_" + label)
                    for logged in driver.get_log("browser"):
                        print("browser: " + logged["message"])
                except Exception:
                    pass
                # The later scenarios of a group build on the earlier ones.
                break
    finally:
        if driver is not None:
            driver.quit()
        code = probe.close()
    if code != 0:
        failures.append("console-probe exit code %s" % code)
    added = folder_files(pages) - before
    if added:
        failures.append("files left in the page folder: %s" % sorted(added))
    shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("failed: " + ", ".join(failures))
        return 1
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", action="store_true", help="print the group names and end")
    parser.add_argument("--group", help="the group of scenarios to run")
    parser.add_argument("--probe")
    parser.add_argument("--pages", help="the built page folder")
    parser.add_argument("--out", help="folder of the screenshots")
    args = parser.parse_args()
    if args.list:
        print("\n".join(groups()))
        return 0
    if not (args.group and args.probe and args.pages and args.out):
        parser.error("--group, --probe, --pages and --out are needed")
    if args.group not in groups():
        parser.error("no group %r" % args.group)
    os.makedirs(args.out, exist_ok=True)
    return run_group(args, groups()[args.group])


if __name__ == "__main__":
    sys.exit(main())
