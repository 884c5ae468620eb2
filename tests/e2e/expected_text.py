"""Texts the cases expect, independent of how the program runs: the help
text of the usage message, and the plain reading of a format at an
instant."""

HELP = "\n".join([
    "displays date and time",
    "\tSyntax: tolvex [-f format_string] [-u]",
    "\tArguments:",
    "\t\tf: display date using format defined by format_string",
    "\t\tu: display date using Greenwich Mean Time",
    "\tFormat string options:",
    "\t\t%a: Abbreviated weekday",
    "\t\t%A: Full weekday",
    "\t\t%b: Abbreviate month name",
    "\t\t%B: Full month name",
    "\t\t%C: First two digits of year",
    "\t\t%d: Day of month (01-31)",
    "\t\t%e: Day of month (1-31)",
    "\t\t%H: Hour in 24-hour format (00-23)",
    "\t\t%I: Hour in 12-hour format (01-12)",
    "\t\t%m: Month of year (01-12)",
    "\t\t%M: Minute (00-59)",
    "\t\t%n: Insert a newline",
    "\t\t%p: a.m. or p.m.",
    "\t\t%P: AM or PM",
    "\t\t%S: Second (00-60)",
    "\t\t%t: Insert a tab",
    "\t\t%w: Day of week (Sunday = 0)",
    "\t\t%y: Last two digits of year",
    "\t\t%Y: Four-digit-year",
    "\t\t%Z: Time Zone",
]).encode()


WEEKDAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
            "Saturday", "Sunday"]
MONTHS = ["January", "February", "March", "April", "May", "June", "July",
          "August", "September", "October", "November", "December"]


def expected_line(format_string, t):
    """The line for `format_string` at the datetime `t`, read plainly."""
    hour12 = t.hour % 12 or 12
    year = str(t.year)
    texts = {
        "a": WEEKDAYS[t.weekday()][:3], "A": WEEKDAYS[t.weekday()],
        "b": MONTHS[t.month - 1][:3], "B": MONTHS[t.month - 1],
        "C": year[:2], "y": year[2:], "Y": year,
        "d": "%02d" % t.day, "e": str(t.day), "H": "%02d" % t.hour,
        "I": "%02d" % hour12, "m": "%02d" % t.month, "M": "%02d" % t.minute,
        "S": "%02d" % t.second, "p": "a.m." if t.hour < 12 else "p.m.",
        "P": "AM" if t.hour < 12 else "PM", "w": str((t.weekday() + 1) % 7),
        "n": "\n", "t": "\t",
    }
    out, i = "", 0
    while i < len(format_string):
        if format_string[i] != "%":
            out += format_string[i]
        elif i + 1 < len(format_string):
            i += 1
            out += texts.get(format_string[i], format_string[i])
        i += 1
    return out
