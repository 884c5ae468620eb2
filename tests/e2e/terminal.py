"""What a terminal shows: the screen that a stream of text and the control
sequences of Wine's console leave behind, for the console cases.

It is a terminal of our own rather than a packaged one (Debian's
python3-pyte, say), for two reasons. The suite runs on whichever Python 3
the build found, often not the one Debian's python3-* packages serve. And
Wine's console sends a few cursor moves and erasures, and lines longer than
any screen: this reads exactly those, keeps every row the text wrote
instead of scrolling any away, and fails on any other sequence rather than
guess what it shows."""

import re


def terminal_screen(text, columns):
    """The lines that a terminal `columns` wide shows after `text`: its
    characters and the control sequences that Wine's console sends. Blanks
    at the ends of lines and empty lines at the end are left out."""
    # CSI with its parameters and final byte, or OSC (a title) up to BEL/ST.
    sequence = re.compile(r"\x1b(?:\[([0-9;?]*)([@-~])|\][^\x07\x1b]*"
                          r"(?:\x07|\x1b\\))")
    cells = {}
    row = column = at = 0
    while at < len(text):
        char = text[at]
        at += 1
        if char == "\x1b":
            match = sequence.match(text, at - 1)
            if not match:
                raise AssertionError("unknown sequence %r" % text[at - 1:at + 8])
            at = match.end()
            parameters, final = match.groups()
            if final is None or final in "hlm":
                continue  # a title, a mode (the cursor hidden or shown), colours
            numbers = [int(n) if n else 0 for n in parameters.split(";")]
            count = max(numbers[0], 1)
            if final == "C":
                column += count
            elif final == "D":
                column = max(column - count, 0)
            elif final == "A":
                row = max(row - count, 0)
            elif final == "B":
                row += count
            elif final == "G":
                column = count - 1
            elif final in "Hf":
                row = count - 1
                column = max(numbers[1] if len(numbers) > 1 else 0, 1) - 1
            elif final in "JKX":
                mode = 3 if final == "X" else numbers[0]
                for key in list(cells):
                    if final == "K" and key[0] != row:
                        continue
                    if (mode == 0 and key >= (row, column)
                            or mode == 1 and key <= (row, column)
                            or mode == 2
                            or mode == 3 and key[0] == row
                            and column <= key[1] < column + count):
                        del cells[key]
            else:
                raise AssertionError("unknown sequence %r" % match.group())
        elif char == "\r":
            column = 0
        elif char == "\n":
            row += 1
        elif char == "\b":
            column = max(column - 1, 0)
        elif char == "\t":
            column = column // 8 * 8 + 8
        elif char != "\x07":
            if column >= columns:  # the line wraps
                row, column = row + 1, 0
            cells[row, column] = char
            column += 1
    lines = ["".join(cells.get((r, c), " ") for c in range(columns)).rstrip()
             for r in range(max([r + 1 for r, _ in cells] + [0]))]
    while lines and not lines[-1]:
        lines.pop()
    return lines
