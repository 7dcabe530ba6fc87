#!/usr/bin/env python3
"""Writes the program's documents of the everyday jobs: j1.transform .. j7.transform.

  j1  Pivot: sum of income over country and age (country down, ages across), no totals
  j2  Calculate income / age, then Concat Cols first and last with a space
  j3  Lookup of region from countries.csv by country (205 rows)
  j4  Replace in email, regular expression "^[^@]*@" -> "" (the domain), then Count
      the domains
  j5  Sort by email descending, then Sample the top 1000 rows
  j6  Stack people with a second file of the same columns (people2), Copy Cols of age and
      income, Unique by country with four aggregates (sum and average of income and of age)
      and the count, Remove Cols, Rename Cols, then Sort by country
  j7  the stack of j6, Copy Cols of income, Unique by country with the largest age, the sum
      of income and the smallest of the income copy (Keep first for the rest) and the count,
      Remove Cols, Rename Cols, then Sort by country
  j8  Lookup of people in a second file of people (people2, the same rows) by id: the first
      email of each id as a new column email2, the top (people) placed above and read first
  j9  j8 with the bottom placed left of the top: it is read first, and the top streams

Paths are written as @DATA@/people.csv, @DATA@/countries.csv (@DATA@/people2.csv for j6 to j9)
and @OUT@/jK.csv; run.sh
replaces the placeholders (percent-encoded absolute folders) in a temporary copy. Inputs and
outputs as in the peer bench's documents: comma, header, unquoted input, values kept as read,
output quoted as needed, LF, UTF-8 without BOM.

Positions (pos_v12) are x and y, U+001F between them: inputs down the left, people above the
second table; the transforms and the output in a row to their right.

Parameter values: "@name" stands for the 1-based number of the people column called name,
"|" separates the elements of a list (U+001F in the document), the rest is percent-encoded.

usage: make_docs.py [--out DIR]       (DIR: this folder)
"""

import argparse
import os
import urllib.parse

PEOPLE = ["id", "first", "last", "city", "country", "age", "income", "joined", "email"]
COUNTRIES = ["country", "region", "population"]


def value(text, cols=PEOPLE):
    parts = []
    for element in text.split("|"):
        if element.startswith("@") and element[1:] in cols:
            element = str(cols.index(element[1:]) + 1)
        elif element.startswith("-@") and element[2:] in cols:
            element = "-" + str(cols.index(element[2:]) + 1)
        else:
            element = urllib.parse.quote(element, safe="")
        parts.append(element)
    return "\x1f".join(parts)


def input_xml(id_, name, y, x=0):
    return ('    <input id="%d" medium="0" header="1" path="@DATA@%%2F%s.csv" file_type="0" alias="%s" '
            'delimiter="1" quote="2" encoding="UTF-8" trim="0" simplify="0" ignore_empty="1" '
            'pos_v12="%d\x1f%d"/>\n' % (id_, name, name, x, y))


def transform_xml(id_, kind, params, x):
    out = '    <transform id="%d" name="%s" pos_v12="%d\x1f50">\n      <parameters>\n' % (id_, kind, x)
    for key, text in params:
        out += '        <parameter name="%s" value="%s"/>\n' % (key, text)
    return out + "      </parameters>\n    </transform>\n"


def document(job, transforms, second_input=False, second="countries", second_left=False):
    """people (and a second table) -> transforms in a row -> @OUT@/job.csv; second_left: the
    second table placed left of people (still below it), so that it is read first"""
    text = '<!DOCTYPE Mirovane>\n<root>\n  <meta>\n    <version value="83"/>\n    <locale value="en_US"/>\n'
    text += '    <auto_run_on value="1"/>\n  </meta>\n  <inputs>\n'
    text += input_xml(1, "people", 0, 100 if second_left else 0)
    if second_input:
        text += input_xml(2, second, 100)
    text += "  </inputs>\n  <transforms>\n"
    first = 3 if second_input else 2
    ids = list(range(first, first + len(transforms)))
    for i, (kind, params) in enumerate(transforms):
        text += transform_xml(ids[i], kind, params, 200 * (i + 1))
    out_id = ids[-1] + 1
    text += "  </transforms>\n  <outputs>\n"
    text += ('    <output id="%d" path="@OUT@%%2F%s.csv" file_type="0" alias="%s" delimiter="1" '
             'line_endings="2" quote="0" bom="0" write_header="1" enable_output="1" encoding="UTF-8" '
             'pos_v12="%d\x1f50"/>\n' % (out_id, job, job, 200 * (len(transforms) + 1)))
    text += "  </outputs>\n  <charts/>\n  <notes/>\n  <connections>\n"
    chain = [1] + ids + [out_id]
    links = list(zip(chain, chain[1:]))
    if second_input:
        links.insert(1, (2, ids[0]))
    for a, b in links:
        text += '    <connection start_id="%d" end_id="%d"/>\n' % (a, b)
    return text + "  </connections>\n</root>\n"


# j6 and j7: the two files stacked by their names, and the groups sorted by country.
STACKED = ("Stack", [("Align_Cols", value("Header name")), ("Only_First_Cols", "0"), ("Add_Separators", "0")])
BY_COUNTRY = ("Sort", [("Columns", value("1")), ("Rank_Add", "0"), ("Rank_Types", "Minimum"), ("Rank_By", "0"),
                       ("Intelligent_Sort", "1"), ("Locale_Aware_Sort", "0"), ("Case_Sensitive", "1")])


# j8 and j9: the first email of each id of people2, looked up into people by id.
BY_ID = ("Lookup", [("Auto_New_Name", "0"), ("New_Name", value("email2")),
                    ("Top_Lookup_Column", value("@id")), ("Bottom_Lookup_Column", value("@id")),
                    ("Bottom_Value_Column", value("@email"))])


def documents():
    return {
        "j1": document("j1", [("Pivot", [
            ("Rows", value("@country")), ("Columns", value("@age")), ("Sum", value("@income")),
            ("Summarize_As", "Sum"), ("Totals", "0")])]),
        "j2": document("j2", [
            ("Calculate", [("Operation", value("/ Divide")), ("Column1", value("@income")),
                           ("Column2", value("@age"))]),
            ("Concat", [("Columns", value("@first|@last")), ("Delimiter", value(" "))])]),
        "j3": document("j3", [("Lookup", [
            ("Top_Lookup_Column", value("@country")),
            ("Bottom_Lookup_Column", value("@country", COUNTRIES)),
            ("Bottom_Value_Column", value("@region", COUNTRIES))])], second_input=True),
        "j4": document("j4", [
            ("Replace_Multi", [("Columns", value("@email")), ("Replace", value("2|^[^@]*@|"))]),
            ("Count", [("Column", value("@email"))])]),
        "j5": document("j5", [
            ("Sort", [("Columns", value("-@email")), ("Rank_Add", "0"), ("Rank_Types", "Minimum"),
                      ("Rank_By", "0"), ("Intelligent_Sort", "1"), ("Locale_Aware_Sort", "0"),
                      ("Case_Sensitive", "1")]),
            ("Sample", [("Rows", "1000"), ("Spread", "Top"), ("Seed", "1"), ("Disable", "0")])]),
        "j6": document("j6", [
            STACKED,
            ("Copy", [("Columns", value("@age|@income")), ("Copies", "1")]),
            # after the copies: id first last city country age income joined email age income
            ("Unique", [("Column_Options", value("1|1|1|1|0|3|3|1|1|6|6")), ("Delim", value(",")),
                        ("Concat_Ignore_Empty", "0"), ("Count", "1"), ("Case_Sensitive", "1"),
                        ("Drilldown", "0")]),
            ("Remove", [("Columns", value("5|6|7|10|11|12"))]),
            ("Rename_Cols", [("RenameColumns", value("*NORENAME*|sum_age|sum_income|avg_age|avg_income|count"))]),
            BY_COUNTRY],
            second_input=True, second="people2"),
        "j7": document("j7", [
            STACKED,
            ("Copy", [("Columns", value("@income")), ("Copies", "1")]),
            # after the copy: id first last city country age income joined email income
            ("Unique", [("Column_Options", value("1|1|1|1|0|4|3|1|1|5")), ("Delim", value(",")),
                        ("Concat_Ignore_Empty", "0"), ("Count", "1"), ("Case_Sensitive", "1"),
                        ("Drilldown", "0")]),
            ("Remove", [("Columns", value("5|6|7|10|11"))]),
            ("Rename_Cols", [("RenameColumns", value("*NORENAME*|max_age|sum_income|min_income|count"))]),
            BY_COUNTRY],
            second_input=True, second="people2"),
        "j8": document("j8", [BY_ID], second_input=True, second="people2"),
        "j9": document("j9", [BY_ID], second_input=True, second="people2", second_left=True),
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)))
    a = ap.parse_args()
    for job, text in documents().items():
        path = os.path.join(a.out, job + ".transform")
        with open(path, "w", encoding="ascii") as f:
            f.write(text)
        print("wrote", path)


if __name__ == "__main__":
    main()
