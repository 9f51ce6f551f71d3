"""A report the program saved, read as its reader takes it in."""

import html
import re

from desktop import read_text


def report_text(path):
    """A saved report's text as a reader takes it in: its tags gone, its entities read, its spaces one."""
    return re.sub(r"\s+", " ", html.unescape(re.sub(r"<[^>]*>", " ", read_text(path))))
