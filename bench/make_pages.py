#!/usr/bin/env python3
"""Writes the benchmark's HTML pages, the same bytes on every machine and run.

The pages are made from a fixed vocabulary by a small linear congruential
generator of our own (so no library's random numbers can change them between
versions): headings, paragraphs with bold, italic and linked runs, lists,
preformatted blocks, comments, character references and attributes in every
quoting style, as real pages mix them. The Japanese pages are Shift-JIS, with
kanji, kana, full-width punctuation and Latin words in the same paragraphs.

  bench/make_pages.py OUT_DIR            all pages (1 MB and 10 MB, both languages,
                                         and a 100-byte page)
  bench/make_pages.py OUT_DIR NAME ...   only those (en-100k en-1m ja-1m en-10m ja-10m tiny)

Each page is written only when it is missing or differs, so runs after the first
cost nothing.
"""
import os
import sys

MB = 1000 * 1000


class Lcg:
    """A 32-bit linear congruential generator: deterministic everywhere."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state >> 8

    def below(self, n):
        return self.next() % n

    def pick(self, items):
        return items[self.below(len(items))]


EN_WORDS = (
    "the of and to in is that for it as was with be by on not he this are or his from at "
    "which but have an they you were her she there been one all we their has would when if "
    "so no what up out said about them then than more these other can only some could into "
    "time two may first any new very after most over such where through back years much "
    "before must our well down should because each just those people how too little state "
    "good world still own see men work long here get both between life being under never "
    "day same another know while last might great old year off come since against go came "
    "right used take three himself few house use during without again place american around "
    "however home small found thought went say part once general high upon school every "
    "browser document network protocol element paragraph rendering window history server "
    "request response character encoding layout stream parser table image form anchor"
).split()

EN_NAMES = ["Ada", "Boole", "Church", "Dijkstra", "Euler", "Fermat", "Gauss", "Hopper",
            "Knuth", "Lovelace", "Noether", "Ramanujan", "Shannon", "Turing", "Wirth"]

JA_WORDS = (
    "日本 文書 表示 速度 記憶 画面 通信 接続 文字 変換 改行 段落 見出し 一覧 画像 送信 受信 "
    "設定 履歴 検索 東京 大阪 京都 天気 今日 明日 時間 情報 技術 利用 開発 研究 経済 社会 "
    "世界 問題 結果 方法 理由 場合 必要 可能 重要 簡単 最初 最後 自分 全部 "
    "わたし あなた これ それ あれ ここ そこ すこし たくさん いつも ときどき ゆっくり "
    "ブラウザ ネットワーク サーバ ページ リンク テキスト データ ファイル メモリ プログラム"
).split()
JA_PARTICLES = "は が を に で と の も へ から まで より".split()
JA_ENDINGS = ["です", "でした", "ます", "ました", "である", "だろう", "ません"]
JA_LATIN = ["HTML", "HTTP", "URL", "Linux", "CPU", "Web", "OK", "Shift-JIS", "EUC", "JIS"]


def en_sentence(r):
    words = [r.pick(EN_WORDS) for _ in range(4 + r.below(14))]
    if r.below(4) == 0:
        words[r.below(len(words))] = r.pick(EN_NAMES)
    words[0] = words[0].capitalize()
    # Marked runs sit where they end the sentence too, so a closing mark follows
    # an end tag, as in real text.
    i = r.below(len(words))
    kind = r.below(6)
    if kind == 0:
        words[i] = "<b>%s</b>" % words[i]
    elif kind == 1:
        words[i] = "<i>%s</i>" % words[i]
    elif kind == 2:
        words[i] = '<a href="/docs/%s.html">%s</a>' % (r.pick(EN_WORDS), words[i])
    elif kind == 3:
        words[i] = "<code>%s()</code>" % words[i]
    if r.below(10) == 0:
        words.insert(r.below(len(words)), r.pick(["&amp;", "&lt;tag&gt;", "&quot;x&quot;",
                                                   "&copy;", "caf&eacute;", "&#169;", "&nbsp;"]))
    return " ".join(words) + r.pick([".", ".", ".", "!", "?", ";", ":"])


def ja_sentence(r):
    parts = []
    for _ in range(2 + r.below(5)):
        word = r.pick(JA_WORDS) if r.below(8) else r.pick(JA_LATIN)
        parts.append(word + r.pick(JA_PARTICLES))
        if r.below(6) == 0:
            parts.append("、")
    parts.append(r.pick(JA_WORDS) + r.pick(JA_ENDINGS))
    text = "".join(parts)
    kind = r.below(6)
    if kind == 0:
        text = "<b>%s</b>" % text
    elif kind == 1:
        text = "「%s」" % text
    elif kind == 2:
        text = '<a href="/doc/%d.html">%s</a>' % (r.below(1000), text)
    return text + r.pick(["。", "。", "。", "！", "？"])


def paragraph(r, sentence, sep):
    return sep.join(sentence(r) for _ in range(2 + r.below(7)))


def block(r, sentence, sep, words):
    kind = r.below(20)
    if kind < 12:
        # Lines end inside paragraphs, as an editor wraps them.
        text = paragraph(r, sentence, sep)
        lines, line = [], ""
        for w in text.split(" "):
            if len(line) > 60:
                lines.append(line)
                line = ""
            line = (line + " " + w) if line else w
        lines.append(line)
        return "<p>" + "\n".join(lines) + "\n"
    if kind < 14:
        level = 1 + r.below(3)
        return "<h%d>%s</h%d>\n" % (level, sentence(r).rstrip(".!?;:。！？"), level)
    if kind < 17:
        tag = r.pick(["ul", "ol", "dl"])
        items = []
        for _ in range(2 + r.below(5)):
            if tag == "dl":
                items.append("<dt>%s<dd>%s" % (r.pick(words), sentence(r)))
            else:
                items.append("<li>" + sentence(r))
        return "<%s>\n%s\n</%s>\n" % (tag, "\n".join(items), tag)
    if kind < 18:
        rows = []
        for i in range(3 + r.below(6)):
            rows.append("%4d  %-12s %s" % (i, r.pick(words), r.pick(words)))
        return "<pre>\n" + "\n".join(rows).replace("&", "&amp;").replace("<", "&lt;") + "\n</pre>\n"
    if kind < 19:
        return "<!-- %s -- generated -->\n<hr>\n" % r.pick(words)
    return '<p align=center><img src="pic%d.gif" alt=\'%s\' width=32 height="32"><br>\n' % (
        r.below(50), r.pick(words))


def page(size, lang, seed):
    r = Lcg(seed)
    japanese = lang == "ja"
    sentence = ja_sentence if japanese else en_sentence
    sep = "" if japanese else " "
    words = JA_WORDS if japanese else EN_WORDS
    head = "<!DOCTYPE html>\n<html><head><title>%s</title></head>\n<body>\n" % (
        "ベンチマーク文書" if japanese else "Benchmark page")
    parts = [head]
    length = len(head.encode("cp932"))
    while length < size:
        b = block(r, sentence, sep, words)
        parts.append(b)
        length += len(b.encode("cp932"))
    parts.append("</body></html>\n")
    return "".join(parts).encode("cp932")


PAGES = {
    "en-100k": lambda: page(100 * 1024, "en", 5),
    "en-1m": lambda: page(1 * MB, "en", 1),
    "ja-1m": lambda: page(1 * MB, "ja", 2),
    "en-10m": lambda: page(10 * MB, "en", 3),
    "ja-10m": lambda: page(10 * MB, "ja", 4),
    "tiny": lambda: b"<html><head><title>Tiny</title></head><body><p>A page of about a hundred bytes.</body></html>\n",
}


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    names = argv[2:] or list(PAGES)
    os.makedirs(out, exist_ok=True)
    for name in names:
        if name not in PAGES:
            sys.stderr.write("make_pages: no page named %s\n" % name)
            return 2
        data = PAGES[name]()
        path = os.path.join(out, name + ".htm")
        try:
            with open(path, "rb") as f:
                if f.read() == data:
                    continue
        except OSError:
            pass
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
