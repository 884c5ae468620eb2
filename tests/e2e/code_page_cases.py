"""On Windows: a console under the UTF-8 ANSI code page (65001), where a
character takes one to four bytes."""

import pytest

from harness import Result
from windows_console_cases import make_locale

# The line repeats é, ह, 𝐀 (two, three and four bytes) and two letters,
# eleven bytes in all, so that the buffer's boundaries at 4,096, 8,192 and
# 12,288 bytes fall inside a character of three, four and two bytes, and
# the chunks' ends at every place in between.
TEXT = "éह𝐀ab" * 1200


@pytest.fixture(scope="module")
def hindi(tolvex):
    """The environment of a locale without a code page of its own, for
    which Wine takes the ANSI code page 65001."""
    return make_locale(tolvex.workdir, "hi_IN.UTF-8")


@pytest.mark.usefixtures("windows")
class TestUtf8CodePage:
    """Wine takes the ANSI code page from the locale: 65001 in one that has
    no code page of its own, such as hi_IN.UTF-8 (generated here, as the
    Japanese one is for the double-byte case). The console is given every
    character whole, though the line reaches it in pieces: 4 KiB from the
    output buffer at a time, and chunks of at most 512 bytes that end
    between characters."""

    def test_console_shows_every_character_whole(self, tolvex, hindi):
        # Wine's console shows a character past U+FFFF, given whole as its
        # two UTF-16 units, as two U+FFFD; a four-byte character cut in two
        # would show otherwise (as one U+FFFD for each piece, or each byte).
        status, screen = tolvex.run_on_terminal(
            [tolvex.wine_name, "-f", TEXT], hindi)
        assert ((status, "".join(screen)) ==
                (0, TEXT.replace("𝐀", "\ufffd\ufffd")))

    def test_redirection_gets_the_utf8_bytes(self, tolvex, hindi):
        assert (tolvex.run(["-f", TEXT], extra_env=hindi) ==
                tolvex.expected(Result(0, TEXT.encode() + b"\n", b"")))
