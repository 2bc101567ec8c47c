"""Reads an .xls file with xlrd and prints what a spreadsheet program would see as JSON:
every cell (type, value, font, alignment, borders), merged ranges, row heights, column
widths and the print titles."""
import json
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)


def rgb(index):
    colour = book.colour_map.get(index)
    return None if colour is None else "%02X%02X%02X" % colour


cells = []
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        xf = book.xf_list[cell.xf_index]
        font = book.font_list[xf.font_index]
        b = xf.border
        kind = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
                xlrd.XL_CELL_BLANK: "blank", xlrd.XL_CELL_EMPTY: "empty"}.get(cell.ctype, str(cell.ctype))
        if kind == "empty":
            continue
        cells.append({
            "row": r + 1, "col": c + 1, "type": kind, "value": cell.value,
            "font": font.name, "height": font.height, "bold": bool(font.bold), "italic": bool(font.italic),
            "charset": font.character_set, "fontColour": rgb(font.colour_index),
            "wrap": bool(xf.alignment.text_wrapped), "hAlign": xf.alignment.hor_align,
            "vAlign": xf.alignment.vert_align,
            "format": book.format_map[xf.format_key].format_str,
            "borders": [b.left_line_style, b.right_line_style, b.top_line_style, b.bottom_line_style],
            "borderColours": [rgb(b.left_colour_index) if b.left_line_style else None,
                              rgb(b.right_colour_index) if b.right_line_style else None,
                              rgb(b.top_colour_index) if b.top_line_style else None,
                              rgb(b.bottom_colour_index) if b.bottom_line_style else None],
            "fill": rgb(xf.background.pattern_colour_index) if xf.background.fill_pattern else None,
        })

titles = None
for name in book.name_obj_list:
    if name.name == "Print_Titles":
        area = name.area2d(clipped=False)
        titles = [area[1] + 1, area[2]]

print(json.dumps({
    "sheet": sheet.name,
    "rows": sheet.nrows,
    "cols": sheet.ncols,
    "cells": cells,
    "merged": [[r1 + 1, c1 + 1, r2, c2] for (r1, r2, c1, c2) in sheet.merged_cells],
    "rowHeights": {str(r + 1): info.height for r, info in sheet.rowinfo_map.items() if info.height_mismatch},
    "colWidths": {str(c + 1): info.width for c, info in sheet.colinfo_map.items()},
    "printTitles": titles,
}, ensure_ascii=False))
