# JSON written by hand: the json package would cost a program that prints
# one line more than the program itself, and its C part alone half a
# millisecond at each start.


def to_json(value):
    """A report's values, which are small: plain data, strings of text."""
    if value is True:
        return "true"
    if value is False:
        return "false"
    if value is None:
        return "null"
    if isinstance(value, (int, float)):
        return repr(float(value)) if isinstance(value, float) else str(value)
    if isinstance(value, str):
        escaped = []
        for character in value:
            if character in '"\\':
                escaped.append("\\" + character)
            elif ord(character) < 0x20:
                escaped.append("\\u%04x" % ord(character))
            else:
                escaped.append(character)
        return '"' + "".join(escaped) + '"'
    if isinstance(value, dict):
        members = (to_json(str(key)) + ": " + to_json(item) for key, item in value.items())
        return "{" + ", ".join(members) + "}"
    return "[" + ", ".join(to_json(item) for item in value) + "]"


SHORT_ESCAPES = {0x08: b"\\b", 0x09: b"\\t", 0x0A: b"\\n", 0x0C: b"\\f", 0x0D: b"\\r"}
# The backslash first, so that no escape is escaped again.
BYTE_ESCAPES = [(b"\\", b"\\\\"), (b'"', b'\\"')] + [
    (bytes([byte]), SHORT_ESCAPES.get(byte, b"\\u%04x" % byte)) for byte in range(0x20)]


def bytes_to_json(data):
    """A JSON string, as UTF-8, that reads back as `data`, whatever its
    bytes: UTF-8 stays as it is, any other byte becomes a lone surrogate
    (U+DC80 to U+DCFF), which the check turns back into that byte. Fast on
    a megabyte: every step runs in C."""
    text = data.decode("utf-8", "surrogateescape").encode("utf-8", "surrogatepass")
    for byte, escape in BYTE_ESCAPES:
        if byte in text:
            text = text.replace(byte, escape)
    return b'"' + text + b'"'
