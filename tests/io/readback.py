# Reads a file the program wrote with a standard reader of its format and prints what it read as
# JSON: {"names": [...], "rows": [[...], ...], "comments": [...], "rest": [...]}. Values that are
# not texts are given as "type:text" (int:31, date:2026-03-14), so that a text read as something
# else shows. Arguments: format (yaml, json, csv, html, md, vcf), path, encoding.
import datetime
import json
import re
import sys

fmt, path, encoding = sys.argv[1:4]
if encoding.upper() == "UTF-8":
    encoding = "utf-8-sig"  # with or without its byte-order mark
out = {"names": [], "rows": [], "comments": [], "rest": []}


def text(v):
    if v is None:
        return ""
    if isinstance(v, str):
        return v
    if isinstance(v, bool):
        return "bool:" + str(v)
    if isinstance(v, datetime.datetime):
        return "datetime:" + str(v)
    if isinstance(v, datetime.date):
        return "date:" + v.isoformat()
    return type(v).__name__ + ":" + repr(v)


if fmt == "yaml":
    import yaml
    with open(path, encoding=encoding, newline="") as f:
        data = yaml.safe_load(f)
    for record in data or []:
        out["names"] = [text(k) for k in record]
        out["rows"].append([text(v) for v in record.values()])
elif fmt == "json":
    with open(path, "rb") as f:
        data = json.loads(f.read())
    for record in data:
        out["names"] = list(record)
        out["rows"].append([text(v) for v in record.values()])
elif fmt == "csv":
    import csv
    with open(path, encoding=encoding, newline="") as f:
        found = list(csv.reader(f))
    out["names"] = found[0] if found else []
    out["rows"] = found[1:]
elif fmt == "html":
    from html.parser import HTMLParser

    class Reader(HTMLParser):
        def __init__(self):
            super().__init__(convert_charrefs=True)
            self.row = None
            self.cell = None
            self.header = False
            self.head = False

        def handle_starttag(self, tag, attrs):
            if tag in ("title", "style"):
                self.head = True
            elif tag == "tr":
                self.row = []
                self.header = False
            elif tag in ("td", "th"):
                self.cell = ""
                self.header = tag == "th"

        def handle_endtag(self, tag):
            if tag in ("title", "style"):
                self.head = False
            elif tag in ("td", "th"):
                self.row.append(self.cell)
                self.cell = None
            elif tag == "tr":
                (out["names"].extend(self.row) if self.header else out["rows"].append(self.row))

        def handle_data(self, data):
            if self.cell is not None:
                self.cell += data
            elif data.strip() and not self.head:
                out["rest"].append(data)

        def handle_comment(self, data):
            out["comments"].append(data)

    with open(path, encoding=encoding, newline="") as f:
        reader = Reader()
        reader.feed(f.read())
        reader.close()
elif fmt == "md":
    # A table as GitHub's Markdown reads one: an HTML comment block ends on the first line holding
    # "-->"; a row is a line starting with "|"; cells are split at each "|" not escaped by a
    # backslash, their "\|" unescaped, then read inline: a backslash before ASCII punctuation
    # escapes it, and <br> is a line break.
    with open(path, encoding=encoding, newline="") as f:
        lines = f.read().split("\n")
    i = 0
    if lines and lines[0].startswith("<!--"):
        block = []
        while i < len(lines) and "-->" not in lines[i]:
            block.append(lines[i])
            i += 1
        end = lines[i].index("-->")
        if lines[i][end + 3:].strip():
            out["rest"].append(lines[i][end + 3:])
        block.append(lines[i][:end])
        out["comments"].append("\n".join(block)[4:])
        i += 1
    while i < len(lines) and not lines[i].strip():
        i += 1

    def cells(line):
        line = line.strip()
        if line.startswith("|"):
            line = line[1:]
        found, cell, j = [], "", 0
        while j < len(line):
            if line[j] == "\\" and j + 1 < len(line) and line[j + 1] == "|":
                cell += "\\|"
                j += 2
            elif line[j] == "|":
                found.append(cell)
                cell = ""
                j += 1
            else:
                cell += line[j]
                j += 1
        if cell.strip():
            found.append(cell)
        inline = re.compile(r"\\([!-/:-@\[-`{-~])|<br>")
        return [inline.sub(lambda m: m.group(1) if m.group(1) else "\n", c.strip().replace("\\|", "|"))
                for c in found]

    table = []
    while i < len(lines) and lines[i].startswith("|"):
        table.append(lines[i])
        i += 1
    out["rest"] = [line for line in lines[i:] if line.strip()]
    if len(table) >= 2 and re.fullmatch(r"\|(-+\|)+", table[1].strip()):
        out["names"] = cells(table[0])
        table = table[2:]
    out["rows"] = [cells(line) for line in table]
elif fmt == "vcf":
    # RFC 6350: lines unfolded, each property "name[;params]:value", the value's \\ \, \; and \n
    # undone.
    with open(path, encoding=encoding, newline="") as f:
        lines = re.split(r"\r\n|\n", f.read())
    unfolded = []
    for line in lines:
        if line[:1] in (" ", "\t") and unfolded:
            unfolded[-1] += line[1:]
        else:
            unfolded.append(line)
    card = None
    for line in unfolded:
        if not line:
            continue
        name, colon, value = line.partition(":")
        name = name.split(";")[0]
        if not colon:
            out["rest"].append(line)
        elif name.upper() == "BEGIN" and value.upper() == "VCARD":
            card = []
        elif name.upper() == "END" and value.upper() == "VCARD":
            out["names"] = [n for n, _ in card]
            out["rows"].append([v for _, v in card])
            card = None
        elif name.upper() == "VERSION":
            continue
        elif card is None:
            out["rest"].append(line)
        else:
            card.append((name, re.sub(r"\\([\\,;nN])", lambda m: "\n" if m.group(1) in "nN" else m.group(1), value)))
else:
    sys.exit("unknown format " + fmt)

print(json.dumps(out))
