# What a program drew, read from its Tk windows when it ends or waits for
# the pupil: each widget's class and text, and a canvas's items with their
# coordinates and colours as RGB.
import sys


def rgb(widget, colour):
    if not colour:
        return ""
    try:
        red, green, blue = widget.winfo_rgb(colour)
    except Exception:
        return str(colour)
    return "#%02x%02x%02x" % (red >> 8, green >> 8, blue >> 8)


def canvas_item(canvas, item):
    # -0.0 and 0.0 must read the same in both programs.
    recorded = {
        "kind": canvas.type(item),
        "coords": [round(value, 1) + 0.0 for value in canvas.coords(item)],
    }
    options = canvas.itemconfigure(item)
    for colour in ("fill", "outline"):
        if colour in options:
            recorded[colour] = rgb(canvas, canvas.itemcget(item, colour))
    if "width" in options:
        try:
            recorded["width"] = float(canvas.itemcget(item, "width"))
        except ValueError:
            recorded["width"] = 0.0
    if "text" in options:
        recorded["text"] = str(canvas.itemcget(item, "text"))
    return recorded


def widget_tree(widget):
    node = {"class": widget.winfo_class()}
    try:
        node["text"] = str(widget.cget("text"))
    except Exception:
        pass
    if node["class"] == "Canvas":
        node["items"] = [canvas_item(widget, item) for item in widget.find_all()]
    node["children"] = [widget_tree(child) for child in widget.winfo_children()]
    return node


def record_windows(tk_roots):
    """The trees of the program's windows."""
    turtle = sys.modules.get("turtle")
    screen = getattr(getattr(turtle, "Turtle", None), "_screen", None)
    if screen is not None:
        try:
            # Drawing is instant: lines reach the canvas only here.
            screen.update()
        except Exception:
            pass
    windows = []
    for root in tk_roots:
        try:
            windows.append(widget_tree(root))
        except Exception:
            pass
    return windows
