"""Reading and writing scene files for the scene generators."""
import json


def compact(v, ind=0):
    """JSON with short values on one line and longer ones broken, two spaces a level."""
    one = json.dumps(v)
    if len(one) + ind <= 110 or not isinstance(v, (dict, list)) or not v:
        return one
    pad = " " * (ind + 2)
    if isinstance(v, list):
        return "[\n" + ",\n".join(pad + compact(x, ind + 2) for x in v) + "\n" + " " * ind + "]"
    return "{\n" + ",\n".join(pad + json.dumps(k) + ": " + compact(x, ind + 2) for k, x in v.items()) + "\n" + " " * ind + "}"


def read_scene(path):
    """A scene file without its // comment lines, as the game's reader allows them."""
    with open(path) as f:
        return json.loads("\n".join(l for l in f.read().split("\n") if not l.lstrip().startswith("//")))
