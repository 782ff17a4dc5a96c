# JSON through the C part of Python's json package, which is all the
# harness needs of it: the package itself imports re, and would cost a
# program that prints one line more than the program itself.
import _json


def refuse(value):
    raise TypeError("not JSON: %r" % type(value).__name__)


# Compact, and on one line: every control character inside a string is
# escaped. Infinity and NaN are refused, as the check's reader would refuse
# them.
ENCODE = _json.make_encoder(None, refuse, _json.encode_basestring, None, ":", ",", False, False,
                            False)


def to_json(value):
    return "".join(ENCODE(value, 0))


class Strict:
    """What the scanner asks of the json package's decoder."""

    strict = True
    object_hook = None
    object_pairs_hook = None
    parse_float = float
    parse_int = int

    def parse_constant(self, name):
        raise ValueError("not JSON: %s" % name)


SCAN = _json.make_scanner(Strict())


def object_from_json(text):
    """The one JSON object that is all of `text`; ValueError otherwise."""
    try:
        value, end = SCAN(text, 0)
    except StopIteration:
        raise ValueError("no JSON value") from None
    if end != len(text) or not isinstance(value, dict):
        raise ValueError("not one JSON object")
    return value
