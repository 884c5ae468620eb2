"""What a terminal shows: the screen that the bytes Wine's console sends a
pseudo-terminal leave behind, for the console cases: pyte's terminal
(Debian's python3-pyte), with every character in a cell of its own."""

import pyte


class CellScreen(pyte.Screen):
    """A pyte screen on which every character takes one cell, as Wine's
    console counts them when it places the cursor: a wide character (日)
    in two cells, as pyte draws it by default, would shift the rest of its
    line away from where the console puts it."""

    def draw(self, data):
        for char in data.translate(self.g1_charset if self.charset
                                   else self.g0_charset):
            if self.cursor.x == self.columns:  # the line wraps
                self.carriage_return()
                self.linefeed()
            self.buffer[self.cursor.y][self.cursor.x] = \
                self.cursor.attrs._replace(data=char)
            self.cursor.x += 1
            self.dirty.add(self.cursor.y)


def terminal_screen(data, columns, rows):
    """The lines that a terminal `columns` wide and `rows` high shows after
    `data`, UTF-8 with the control sequences of Wine's console. Blanks at
    the ends of lines and empty lines at the end are left out."""
    screen = CellScreen(columns, rows)
    pyte.ByteStream(screen).feed(data)
    lines = ["".join(screen.buffer[row][column].data
                     for column in range(columns)).rstrip()
             for row in range(rows)]
    while lines and not lines[-1]:
        lines.pop()
    return lines
