# Reads a file the program wrote with a standard reader of its format and prints what it read as
# JSON: {"names": [...], "rows": [[...], ...], "comments": [...], "rest": [...]}. Values that are
# not texts are given as "type:text" (int:31, date:2026-03-14), so that a text read as something
# else shows. Arguments: format (yaml, json, csv, html, md, vcf, txt, xml), path, encoding.
# JSON objects within a record are read as the names of their members joined by "." ({"a": {"b":
# 1}} as a.b). XML is read by expat with namespaces heeded: the records are the children of the
# root element, each name an attribute's ("@" before it) or an element's (a nested one's joined by
# "."), the root's and records' names in "frame", and every name put into a namespace in "rest".
import datetime
import io
import json
import re
import sys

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


def read(fmt, path, encoding):
    global out
    if encoding.upper() == "UTF-8":
        encoding = "utf-8-sig"  # with or without its byte-order mark
    out = {"names": [], "rows": [], "comments": [], "rest": [], "frame": []}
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

        def flat(record, prefix, names, values):
            for k, v in record.items():
                if isinstance(v, dict):
                    flat(v, prefix + k + ".", names, values)
                else:
                    names.append(prefix + k)
                    values.append(text(v))

        for record in data:
            names, values = [], []
            flat(record, "", names, values)
            out["names"] = names
            out["rows"].append(values)
    elif fmt == "txt":
        with open(path, encoding=encoding, newline="") as f:
            lines = re.split(r"\r\n|\n|\r", f.read())
        if lines and lines[-1] == "":
            lines.pop()
        out["names"] = lines[:1]
        out["rows"] = [[line] for line in lines[1:]]
    elif fmt == "xml":
        import xml.sax
        import xml.sax.handler

        class Reader(xml.sax.handler.ContentHandler):
            def __init__(self):
                super().__init__()
                self.path = []
                self.text = None
                self.names = None
                self.values = None

            def name(self, qualified):
                uri, local = qualified
                if uri:
                    out["rest"].append("{%s}%s" % (uri, local))
                return local

            def startElementNS(self, qualified, qname, attrs):
                local = self.name(qualified)
                depth = len(self.path)
                self.path.append(local)
                if depth <= 1:
                    out["frame"].append(local)
                if depth == 1:
                    self.names, self.values = [], []
                if depth >= 1:
                    prefix = ".".join(self.path[2:])
                    for key in sorted(attrs.getNames(), key=lambda k: k[1]):
                        self.names.append((prefix + "." if prefix else "") + "@" + self.name(key))
                        self.values.append(attrs.getValue(key))
                # An element of attributes alone holds no value of its own.
                self.text = "" if depth >= 2 else None
                self.attributed = len(attrs) > 0

            def characters(self, content):
                if self.text is not None:
                    self.text += content

            def endElementNS(self, qualified, qname):
                depth = len(self.path) - 1
                if depth >= 2 and self.text is not None and (self.text or not self.attributed):
                    self.names.append(".".join(self.path[2:]))
                    self.values.append(self.text)
                self.text = None
                if depth == 1:
                    out["names"] = self.names
                    out["rows"].append(self.values)
                self.path.pop()

        class Comments(xml.sax.handler.LexicalHandler if hasattr(xml.sax.handler, "LexicalHandler") else object):
            def comment(self, content):
                out["comments"].append(content)

            def startDTD(self, *a):
                pass

            def endDTD(self):
                pass

            def startCDATA(self):
                pass

            def endCDATA(self):
                pass

        parser = xml.sax.make_parser()
        parser.setFeature(xml.sax.handler.feature_namespaces, True)
        parser.setContentHandler(Reader())
        parser.setProperty(xml.sax.handler.property_lexical_handler, Comments())
        # Expat reads only encodings of one byte a character: other text is handed to it in UTF-8.
        with open(path, "rb") as f:
            data = f.read()
        declared = re.match(rb'<\?xml[^>]*encoding="([^"]*)"', data)
        if declared and declared.group(1).decode().upper() not in ("UTF-8", "UTF-16", "ISO-8859-1"):
            data = data.decode(declared.group(1).decode()).encode("utf-8")
            data = data.replace(declared.group(0), declared.group(0).replace(declared.group(1), b"UTF-8"), 1)
        parser.parse(io.BytesIO(data))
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
    return out


# readback.py FORMAT PATH ENCODING: what the file holds; readback.py --many FORMAT ENCODING PATH ...:
# a list of what each file holds, or of {"error": reason} for a file the reader refuses.
if sys.argv[1] == "--many":
    found = []
    for p in sys.argv[4:]:
        try:
            found.append(read(sys.argv[2], p, sys.argv[3]))
        except Exception as e:  # a file refused is reported, the others still read
            found.append({"error": "%s: %s" % (type(e).__name__, e)})
    print(json.dumps(found))
else:
    print(json.dumps(read(*sys.argv[1:4])))
