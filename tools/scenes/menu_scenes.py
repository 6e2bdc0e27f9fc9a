#!/usr/bin/env python3
"""Writes the start-up and main-menu scenes (content/scenes/01Loader.json, 02MainMenu.json).

The menu scenes are generated, never edited by hand: change this script (and levels.py, the
level cards' texts) and run it from anywhere:  python3 tools/scenes/menu_scenes.py
Helicopter names, prices and upgrade values are not here: the menu reads them at start from the
catalogue table content/tables/helicopters.json.
"""
import json, math, os, sys
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
from levels import LEVELS
from scene_json import compact

MENU = "MainMenuManager"
# Modal screens hide what is under them: their backing is all but opaque.
CARD = "#101a22ff"; DIM = "#0b1219f7"; BTN = "#1d2a35e8"; GREEN = "#2e7d32ff"; GOLD = "#ffc83dff"
WHITE = "#f2f2f2ff"; MUTED = "#9fb1bfff"; RED = "#b23a32ff"; LINE = "#ffffff2a"

def rect(amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), size=(100, 100), pos=(0, 0)):
    return {"type": "UiRect", "anchorMin": list(amin), "anchorMax": list(amax or amin), "pivot": list(pivot),
            "sizeDelta": list(size), "anchoredPosition": list(pos)}

def fill():
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0))

def obj(name, comps=None, children=None, active=True):
    o = {"name": name, "layer": "UI", "components": comps or []}
    if children: o["children"] = children
    if not active: o["active"] = False
    return o

def image(name, r, color, children=None, active=True, raycast=False, **kw):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    c.update(kw)
    return obj(name, [r, c], children, active)

def text(name, r, s, size=22, align="MiddleLeft", color=WHITE, bold=False, active=True):
    c = {"type": "Text", "text": s, "fontSize": size, "alignment": align, "color": color, "raycastTarget": False}
    if bold: c["fontStyle"] = "Bold"
    return obj(name, [r, c], None, active)

def call(method, arg=None, target=MENU, component="MainMenuManagerNew"):
    c = {"target": target, "component": component, "method": method}
    if isinstance(arg, str): c["string"] = arg; c["static"] = True
    elif isinstance(arg, bool): c["bool"] = arg; c["static"] = True
    elif isinstance(arg, int): c["int"] = arg; c["static"] = True
    return c

def setactive(path, on):
    return {"target": path, "component": "Object", "method": "SetActive", "bool": on, "static": True}

def dispatch(n):
    return call("OnBtnClick", str(n))

def button(name, r, label, calls, color=BTN, size=24, children=None, active=True, label_color=WHITE):
    kids = [text("Label", fill(), label, size, "MiddleCenter", label_color, True)] if label is not None else []
    kids += children or []
    return obj(name, [r, {"type": "Image", "color": color}, {"type": "Button", "onClick": calls}], kids, active)

def lock_icon(name="Lock", size=1.0, label=None, active=True, dim=True, dy=0):
    # dy moves the padlock off the card's centre where a title sits there
    s = size
    kids = [
        image("Shackle", rect((0.5, 0.5), None, (0.5, 0.5), (34 * s, 30 * s), (0, 16 * s + dy)), "#e8e8e0ff"),
        image("Hole", rect((0.5, 0.5), None, (0.5, 0.5), (20 * s, 22 * s), (0, 12 * s + dy)), "#222c34ff"),
        image("Body", rect((0.5, 0.5), None, (0.5, 0.5), (48 * s, 38 * s), (0, -8 * s + dy)), "#e8e8e0ff"),
        image("Keyhole", rect((0.5, 0.5), None, (0.5, 0.5), (8 * s, 16 * s), (0, -8 * s + dy)), "#222c34ff"),
    ]
    if label:
        kids.append(text("Hint", rect((0, 0), (1, 0), (0.5, 0), (0, 30), (0, 10)), label, 16, "MiddleCenter", MUTED, True))
    return image(name, fill(), "#0b1219c0" if dim else "#00000000", kids, active)

def cash_box(name, anchor_x, pos, cash_ref, gold_ref, extra=None):
    # cash and gold, right-aligned in fixed-width boxes so the figures do not jitter
    kids = [
        image("CashBack", rect((1, 0.5), None, (1, 0.5), (210, 50), (-170, 0)), BTN),
        text("CashIcon", rect((1, 0.5), None, (1, 0.5), (30, 50), (-340, 0)), "$", 26, "MiddleCenter", "#7ed957ff", True),
        text(cash_ref, rect((1, 0.5), None, (1, 0.5), (160, 50), (-182, 0)), "0", 24, "MiddleRight", WHITE, True),
        image("GoldBack", rect((1, 0.5), None, (1, 0.5), (160, 50), (0, 0)), BTN),
        image("GoldIcon", rect((1, 0.5), None, (1, 0.5), (22, 22), (-128, 0)), GOLD),
        text(gold_ref, rect((1, 0.5), None, (1, 0.5), (100, 50), (-12, 0)), "0", 24, "MiddleRight", WHITE, True),
    ]
    kids += extra or []
    return obj(name, [rect((anchor_x, 1), None, (1, 1), (380, 50), pos)], kids)

def dim_panel(name, children, active=False, color=DIM):
    return obj(name, [fill(), {"type": "Image", "color": color}], children, active)

def card(name, size, pos, title, children, color=CARD, banner=GREEN):
    kids = [image("Banner", rect((0, 1), (1, 1), (0.5, 1), (0, 64), (0, 0)), banner),
            text("Title", rect((0, 1), (1, 1), (0.5, 1), (-40, 64), (0, 0)), title, 30, "MiddleCenter", WHITE, True)]
    return image(name, rect((0.5, 0.5), None, (0.5, 0.5), size, pos), color, kids + children, raycast=True)

# [SECTION] 3D hangar
HELI_PARTS = [
    ("heli0", [((0, 2.73, 0), "heli0_rotor")], ((0.25, 1.8, -4.6), "heli0_tail")),
    ("heli1", [((0, 2.83, 0), "heli1_rotor")], ((0.3, 1.8, -4.7), "heli1_tail")),
    ("heli2", [((0, 2.98, 0), "heli2_rotor")], ((0.3, 2.1, -4.7), "heli2_tail")),
    ("heli3", [((0, 3.18, 0), "heli3_rotor")], ((0.35, 2.1, -5.0), "heli3_tail")),
    ("heli4", [((0, 2.98, 0), "heli4_rotor")], ((0.32, 2.2, -4.8), "heli4_tail")),
    ("heli5", [((0, 3.68, 3.4), "heli5_rotor"), ((0, 4.18, -3.6), "heli5_rotor")], None),
    ("heli6", [((0, 2.78, 0), "heli6_rotor")], None),
    ("heli7", [((0, 3.58, 0), "heli7_rotor")], ((0.4, 2.3, -5.3), "heli7_tail")),
]

def heli_model(i):
    body, rotors, tail = HELI_PARTS[i]
    kids = []
    for k, (p, m) in enumerate(rotors):
        kids.append({"name": "Rotor%d" % k, "position": list(p),
                     "components": [{"type": "ModelRenderer", "model": "helis/" + m},
                                    {"type": "DemoSpinner", "DegreesPerSecond": 540 if k == 0 else -540}]})
    if tail:
        kids.append({"name": "Tail", "position": list(tail[0]),
                     "components": [{"type": "ModelRenderer", "model": "helis/" + tail[1]}]})
    return {"name": "Heli%d" % i, "active": i == 0, "components": [{"type": "ModelRenderer", "model": "helis/" + body}],
            "children": kids}

def look(cam, target):
    dx, dy, dz = (target[0] - cam[0], target[1] - cam[1], target[2] - cam[2])
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
    return [round(pitch, 2), round(yaw, 2), 0]

def hangar():
    floor = [
        {"shape": "box", "position": [0, -0.25, 0], "size": [80, 0.5, 80], "color": "#3d4448"},
        {"shape": "cylinder", "position": [0, 0.05, 0], "size": [15, 0.1, 15], "color": "#566067", "segments": 24},
        {"shape": "cylinder", "position": [0, 0.11, 0], "size": [13.6, 0.04, 13.6], "color": "#2e3538", "segments": 24},
        {"shape": "box", "position": [0, 0.02, 9.5], "size": [0.4, 0.04, 6], "color": "#d8b43a"},
        {"shape": "box", "position": [-9, 0.02, 0], "size": [0.3, 0.04, 40], "color": "#d8b43a"},
        {"shape": "box", "position": [9, 0.02, 0], "size": [0.3, 0.04, 40], "color": "#d8b43a"},
    ]
    walls = [
        {"shape": "box", "position": [0, 9, -16], "size": [60, 18, 0.6], "color": "#4b5459"},
        {"shape": "box", "position": [-22, 9, 0], "size": [0.6, 18, 40], "color": "#454d52"},
        {"shape": "box", "position": [22, 9, 0], "size": [0.6, 18, 40], "color": "#454d52"},
        {"shape": "box", "position": [0, 7, -15.6], "size": [30, 0.3, 0.2], "color": "#6a757b"},
        {"shape": "box", "position": [0, 12, -15.6], "size": [30, 0.3, 0.2], "color": "#6a757b"},
        {"shape": "box", "position": [-10, 9, -15.6], "size": [0.3, 18, 0.2], "color": "#6a757b"},
        {"shape": "box", "position": [10, 9, -15.6], "size": [0.3, 18, 0.2], "color": "#6a757b"},
        {"shape": "box", "position": [0, 17.6, -6], "size": [44, 0.4, 0.5], "color": "#2b3135"},
        {"shape": "box", "position": [0, 17.6, 4], "size": [44, 0.4, 0.5], "color": "#2b3135"},
        {"shape": "box", "position": [-6, 16.9, -1], "size": [1.2, 0.2, 20], "color": "#f3efd6"},
        {"shape": "box", "position": [6, 16.9, -1], "size": [1.2, 0.2, 20], "color": "#f3efd6"},
    ]
    props = [
        {"shape": "box", "position": [-14, 1.0, -10], "size": [2.2, 2.0, 2.2], "color": "#5b6b3a"},
        {"shape": "box", "position": [-11.6, 0.7, -10.6], "size": [1.4, 1.4, 1.4], "color": "#6b7b45"},
        {"shape": "box", "position": [-14, 2.6, -10], "size": [1.6, 1.2, 1.6], "color": "#5b6b3a"},
        {"shape": "cylinder", "position": [13.5, 1.0, -9], "size": [1.4, 2.0, 1.4], "color": "#8a3b2e", "segments": 12},
        {"shape": "cylinder", "position": [15.2, 1.0, -9.8], "size": [1.4, 2.0, 1.4], "color": "#8a3b2e", "segments": 12},
        {"shape": "box", "position": [14, 0.6, -4], "size": [3.0, 1.2, 1.6], "color": "#c2a23a"},
        {"shape": "box", "position": [14, 1.5, -4.4], "size": [0.3, 0.8, 0.3], "color": "#2b2e2a"},
    ]
    cam = (11.0, 7.5, 20.0)
    target = (0, 3.2, 0)
    return [
        {"name": "Sun", "rotation": [52, 150, 0],
         "components": [{"type": "Light", "color": "#fff4e2", "intensity": 1.0, "shadows": "soft"}]},
        {"name": "Main Camera", "tag": "MainCamera", "position": list(cam), "rotation": look(cam, target),
         "components": [{"type": "Camera", "fieldOfView": 50, "nearClipPlane": 0.3, "farClipPlane": 300,
                         "clearFlags": "solidColor", "backgroundColor": "#1a2026"},
                        {"type": "AudioListener"}]},
        {"name": "Hangar", "components": [{"type": "ModelRenderer", "parts": floor + walls + props}]},
        {"name": "Turntable", "position": [0, 0.12, 0], "rotation": [0, 200, 0],
         "components": [{"type": "DemoSpinner", "DegreesPerSecond": 14}],
         "children": [heli_model(i) for i in range(8)] + [
             {"name": "EngineSound", "components": [
                 {"type": "AudioSource", "clip": "Heli/EngineHum", "loop": True, "playOnAwake": True, "volume": 0.18,
                  "spatialBlend": 0},
                 {"type": "HeliSoundMainMenuToggle", "mainbar": "Canvas/MainMenuPanel/Main_UPer_Bar",
                  "HeliShopBar": "Canvas/MainMenuPanel/Shop_Bar"}]}]},
    ]

# [SECTION] Home screen
def home():
    upper = obj("Main_UPer_Bar", [rect((0, 1), (1, 1), (0.5, 1), (0, 110), (0, 0))], [
        text("Logo", rect((0, 1), None, (0, 1), (520, 60), (40, -20)), "ROTORWING", 48, "MiddleLeft", WHITE, True),
        text("Tagline", rect((0, 1), None, (0, 1), (520, 30), (44, -78)), "GUNSHIP COMMAND", 20, "MiddleLeft", GOLD, True),
        cash_box("Currency", 1, (-130, -30), "TotalDollorsMainMenuTxt", "TotalGoldMainMenuTxt", [
            button("FreeGoldBtn", rect((1, 0.5), None, (1, 0.5), (210, 40), (0, -56)), "+5 GOLD  VIDEO",
                   [call("giveReward")], "#8a5a1eff", 18)]),
        button("SettingsBtn", rect((1, 1), None, (1, 1), (72, 72), (-40, -20)), "=", [dispatch(54)], BTN, 34),
    ])
    bottom = obj("Main_Bottom_Bar", [rect((0, 0), (1, 0), (0.5, 0), (0, 130), (0, 0))], [
        button("HangarBtn", rect((0, 0), None, (0, 0), (210, 84), (40, 30)), "HANGAR", [dispatch(6)]),
        button("StoreBtn", rect((0, 0), None, (0, 0), (210, 84), (266, 30)), "STORE", [dispatch(7)]),
        button("ExclusiveBtn", rect((0, 0), None, (0, 0), (230, 84), (492, 30)), "EXCLUSIVE", [dispatch(8)],
               "#5a2f6eee"),
        button("PlayBtn", rect((1, 0), None, (1, 0), (300, 100), (-40, 30)), "PLAY", [dispatch(9)], GREEN, 40),
        text("HomeHeliNameTxt", rect((1, 0), None, (1, 0), (420, 30), (-40, 140)), "", 22,
             "MiddleRight", MUTED, True),
    ])
    # The strip: Shop_Bar/Frame/Scroll/Viewport/HeliCopterParent holds one button per helicopter
    # (the menu reaches it by first children). Names come from the catalogue at start.
    S = "Canvas/MainMenuPanel/Shop_Bar/Frame/Scroll/Viewport/HeliCopterParent/"
    strip_btns = []
    for i in range(8):
        kids = [
            image("Outline", rect((0, 1), (1, 1), (0.5, 1), (0, 4), (0, 0)), "#00000000"),
            image("Line", rect((0, 0), (1, 0), (0.5, 0), (-20, 3), (0, 10)), LINE),
            image("Picture", rect((0.5, 0.5), None, (0.5, 0.5), (60, 14), (0, 16)), "#c9d3d9ff"),
            text("Name", rect((0, 0), (1, 0), (0.5, 0), (-8, 34), (0, 16)), "", 16, "MiddleCenter", WHITE, True)]
        if i > 0:
            kids.append(lock_icon("Lock", 0.55, None, active=True, dim=False))
            kids[-1]["components"][0] = rect((1, 1), None, (1, 1), (34, 34), (-4, -4))
        strip_btns.append(button("Heli%d" % i, rect((0, 0.5), None, (0, 0.5), (136, 92), (16 + i * 146, 0)), None,
                                 [dispatch(800 + i)], BTN, children=kids))
    strip = obj("HeliCopterParent", [rect((0.5, 0.5), None, (0.5, 0.5), (1184, 100), (0, 0)),
                                     {"type": "ColorChanger",
                                      "originalColor": [BTN, "#00000000", LINE, "#c9d3d9ff", WHITE],
                                      "highlightedColor": [GREEN, GOLD, GOLD, "#ffffffff", "#ffffffff"],
                                      "btnChanges": [{"heliBtn": S + "Heli%d" % i, "heliOutline": S + "Heli%d/Outline" % i,
                                                      "heliLine": S + "Heli%d/Line" % i, "heliImage": S + "Heli%d/Picture" % i,
                                                      "heliName": S + "Heli%d/Name" % i} for i in range(8)]}], strip_btns)
    wrap = lambda n, kids: obj(n, [fill()], kids)
    shop_bar = obj("Shop_Bar", [rect((0, 0), (1, 0), (0.5, 0), (0, 140), (0, 20))], [
        wrap("Frame", [wrap("Scroll", [wrap("Viewport", [strip])])]),
        button("HeliPrevBtnNew", rect((0, 1), None, (0, 1), (76, 110), (40, 330)), "<", [dispatch(33)], BTN, 40),
        button("HeliNextBtnNew", rect((1, 1), None, (1, 1), (76, 110), (-40, 330)), ">", [dispatch(34)], BTN, 40),
    ], active=False)
    stat = lambda y, label, ref: [
        text("L" + ref, rect((0, 1), None, (0, 1), (150, 32), (24, y)), label, 18, "MiddleLeft", MUTED, True),
        text(ref, rect((0, 1), None, (0, 1), (170, 32), (170, y)), "", 20, "MiddleRight", WHITE, True)]
    centre = obj("CentreBarMainMenuPnl", [rect((0, 1), None, (0, 1), (370, 400), (140, -130))], [
        image("Back", fill(), CARD, [
            text("HeliNameTxt", rect((0, 1), (1, 1), (0.5, 1), (-48, 44), (0, -14)), "", 30, "MiddleLeft", GOLD, True),
            text("HeliLVTxt", rect((1, 1), None, (1, 1), (90, 44), (-24, -14)), "", 18, "MiddleRight", MUTED, True),
            text("HeliDetailsTxt", rect((0, 1), (1, 1), (0.5, 1), (-48, 56), (0, -60)), "", 17, "UpperLeft", WHITE),
        ] + stat(-124, "ARMOUR", "HeliHPTxt") + stat(-160, "TOP SPEED", "HleiTopSpeedTxt")
          + stat(-196, "TURN RATE", "HeliTurnRateTxt") + [
            button("UpgradeBtn", rect((0, 0), None, (0, 0), (322, 64), (24, 24)), "UPGRADES", [dispatch(57)], "#2f5d73ff", 22),
        ]),
        obj("PriceLabel", [rect((0, 0), None, (0, 0), (322, 60), (24, 96))], [
            text("PriceIcon", rect((0, 0.5), None, (0, 0.5), (40, 60), (0, 0)), "$", 30, "MiddleLeft", "#7ed957ff", True),
            text("HeliPriceTxt", rect((0, 0.5), None, (0, 0.5), (280, 60), (34, 0)), "", 30, "MiddleLeft", WHITE, True)],
            active=False),
    ], active=False)
    start_btn = button("StartMissionBtnObj", rect((1, 0), None, (1, 0), (300, 90), (-40, 180)), "FLY",
                       [call("FlySelected")], GREEN, 32, active=False)
    buy_btn = button("BuyBtnHeliSelNewObject", rect((1, 0), None, (1, 0), (300, 90), (-40, 180)), "BUY",
                     [dispatch(35)], "#8a5a1eff", 32, active=False)
    def small(n, t, info, ok):
        return dim_panel(n, [card("Card", (560, 300), (0, 0), t, [
            text("Info", rect((0.5, 0.5), None, (0.5, 0.5), (480, 90), (0, 10)), info, 20, "MiddleCenter", WHITE),
            button("CloseBtn", rect((0.5, 0), None, (0.5, 0), (220, 70), (0, 24)), "OK", [dispatch(ok)])])])
    return obj("MainMenuPanel", [fill()], [
        upper, bottom, shop_bar, centre, start_btn, buy_btn,
        small("BuyNewPlanePnl", "NEW GUNSHIPS IN THE HANGAR", "Your cash buys a new gunship.\nPick one on the strip and tap BUY.", 56),
        small("NotEnoughCashPanel", "NOT ENOUGH CASH", "Fly missions for cash, or trade gold\nfor cash in the store.", 27),
        upgrades_panel(),
        obj("heliarrow", [rect((0.5, 0), None, (0.5, 0), (40, 40), (0, 170))], active=False),
        obj("buyarrow", [rect((1, 0), None, (1, 0), (40, 40), (-200, 380))], active=False),
        button("HeliPrevBtn", rect((0, 0.5), None, (0, 0.5), (80, 80), (40, 0)), "<", [dispatch(12)], active=False),
        button("HeliNextBtn", rect((1, 0.5), None, (1, 0.5), (80, 80), (-40, 0)), ">", [dispatch(11)], active=False),
        button("BuyHeliBtn", rect((1, 0), None, (1, 0), (240, 80), (-40, 380)), "BUY", [dispatch(25)], active=False),
    ])

MISSILE_ROWS = ["DAMAGE", "BLAST AREA  m", "SPEED  m/s", "RELOAD  s"]
UPGRADE_PAGES = [("GUNSHIP", ["SPEED  m/s", "ARMOUR  hp", "RADAR  m", "TURN RATE  deg/s"]),
                 ("MACHINE GUN", ["DAMAGE", "RELOAD  s", "RANGE  m", "CLIP  bursts"]),
                 ("FAST MISSILE", MISSILE_ROWS), ("MEDIUM MISSILE", MISSILE_ROWS), ("HEAVY MISSILE", MISSILE_ROWS)]
UP = "Canvas/MainMenuPanel/StorePanel/Card/"

def upgrades_panel():
    tabs = [button("Tab%d" % k, rect((0, 1), None, (0, 1), (196, 60), (24 + k * 206, -80)), name, [dispatch(58 + k)], BTN, 18)
            for k, (name, _) in enumerate(UPGRADE_PAGES)]
    pages = []
    for k, (name, rows) in enumerate(UPGRADE_PAGES):
        kids = []
        for j, label in enumerate(rows):
            y = -150 - j * 88
            r = "Row%d" % j
            kids.append(obj(r, [rect((0, 1), (1, 1), (0.5, 1), (-48, 76), (0, y))], [
                image("Back", fill(), "#1a2732ff"),
                text("Name", rect((0, 0.5), None, (0, 0.5), (230, 40), (20, 14)), label, 20, "MiddleLeft", GOLD, True),
                text("Value", rect((0, 0.5), None, (0, 0.5), (300, 36), (20, -18)), "", 20, "MiddleLeft", WHITE, True),
                obj("Slider", [rect((0, 0.5), None, (0, 0.5), (330, 16), (330, 0)),
                               {"type": "Image", "color": "#2a3946ff"},
                               {"type": "Slider", "interactable": False, "fillRect": UP + "Page%d/%s/Slider/Fill" % (k, r)}], [
                    image("Fill", fill(), GREEN)]),
                button("Buy", rect((1, 0.5), None, (1, 0.5), (230, 60), (-14, 0)), None, [dispatch(63 + k * 4 + j)], GREEN, children=[
                    text("Icon", rect((0, 0.5), None, (0, 0.5), (40, 60), (18, 0)), "$", 24, "MiddleLeft", WHITE, True),
                    text("Price", rect((0, 0.5), (1, 0.5), (0.5, 0.5), (-60, 60), (14, 0)), "", 24, "MiddleRight", WHITE, True)]),
            ]))
        pages.append(obj("Page%d" % k, [rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0))], kids, active=k == 0))
    card_kids = tabs + [text("UpgradeHeliTxt", rect((1, 1), None, (1, 1), (300, 64), (-30, 0)), "", 22, "MiddleRight", WHITE, True)] + pages + [
        button("CloseBtn", rect((0, 1), None, (0, 1), (140, 48), (12, -8)), "DONE", [dispatch(15)], BTN, 20)]
    return dim_panel("StorePanel", [card("Card", (1100, 540), (0, -20), "UPGRADES", card_kids)])

def upgrade_fields():
    rows = []
    for k in range(5):
        for j in range(4):
            r = UP + "Page%d/Row%d/" % (k, j)
            rows.append({"CurrentValueSliderTxt": r + "Value", "PriceToNextUpgradeBtnText": r + "Buy/Price",
                         "ButtonToUpgrade": r + "Buy", "slider": r + "Slider"})
    return {"ObjectsToUpgrade": rows, "UpgradeTabs": [UP + "Tab%d" % k for k in range(5)],
            "UpgradePanels": [UP + "Page%d" % k for k in range(5)], "UpgradeHeliTxt": UP + "UpgradeHeliTxt"}

def upper_bar():
    return obj("UpperbarPnl", [rect((0, 1), (1, 1), (0.5, 1), (0, 110), (0, 0))], [
        image("Shade", fill(), "#0b1219e6"),
        button("BackBtn", rect((0, 1), None, (0, 1), (120, 70), (40, -20)), "BACK", [dispatch(15)], BTN, 22),
        text("EpisodesTitleTxt", rect((0.5, 1), None, (0.5, 1), (520, 70), (-60, -20)), "", 36, "MiddleCenter", WHITE, True),
        cash_box("Currency", 1, (-40, -30), "TotalDollorsUpperbarTxt", "TotalGoldInUpperBarTxt"),
    ], active=False)

# [SECTION] Chapters and levels
CHAPTERS = [("CHAPTER 1", "COASTLINE", "#2f5d73ff"), ("CHAPTER 2", "HIGH GROUND", "#5d5a2fff"),
            ("CHAPTER 3", "ESCORT DUTY", "#2f6b4cff"), ("CHAPTER 4", "ENDGAME", "#6b2f2fff")]

def chapters():
    pages = []
    for p in range(2):
        btns = []
        for j in range(2):
            k = p * 2 + j
            title, sub, col = CHAPTERS[k]
            btns.append(button("Chapter%d" % (k + 1), rect((0.5, 0.5), None, (0.5, 0.5), (440, 330), (-250 + j * 500, -30)),
                               None, [dispatch(500 + k)], col, children=[
                text("Label", rect((0, 1), (1, 1), (0.5, 1), (-40, 50), (0, -30)), title, 24, "MiddleCenter", GOLD, True),
                lock_icon("Lock", 1.0, "REACH LEVEL %d" % (k * 5 + 1), active=False, dy=-62),
                image("Mark", rect((1, 1), None, (1, 1), (140, 36), (-14, -14)), GREEN, [
                    text("Text", fill(), "CLEARED", 18, "MiddleCenter", WHITE, True)], active=False),
                text("Name", rect((0, 0.5), (1, 0.5), (0.5, 0.5), (-40, 60), (0, 10)), sub, 36, "MiddleCenter", WHITE, True),
                text("Levels", rect((0, 0), (1, 0), (0.5, 0), (-40, 40), (0, 30)), "LEVELS %d - %d" % (k * 5 + 1, k * 5 + 5),
                     20, "MiddleCenter", MUTED, True)]))
        pages.append(obj("Page%d" % (p + 1), [fill()], btns, active=False))
    return dim_panel("EpisodesActPanel", [
        obj("Pages", [fill()], pages),
        text("EpisodeActTitleTxt", rect((0.5, 1), None, (0.5, 1), (600, 40), (0, -130)), "CHAPTER - ACT 1", 22,
             "MiddleCenter", MUTED, True),
        button("PrevPageBtn", rect((0, 0.5), None, (0, 0.5), (80, 120), (40, -30)), "<", [dispatch(14)], BTN, 40),
        button("NextPageBtn", rect((1, 0.5), None, (1, 0.5), (80, 120), (-40, -30)), ">", [dispatch(13)], BTN, 40),
    ])

def level_pages():
    pages = []
    for p in range(4):
        btns = []
        for j in range(5):
            L = p * 5 + j + 1
            name = LEVELS[L - 1][0]
            b = button("Level%d" % L, rect((0.5, 0.5), None, (0.5, 0.5), (200, 250), (-440 + j * 220, -20)), None,
                       [dispatch(600 + L)], BTN, children=[
                text("Label", rect((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 90), (0, 30)), str(L), 64, "MiddleCenter", WHITE, True),
                lock_icon("Lock", 1.2, None, active=False),
                image("Newest", rect((0.5, 1), None, (0.5, 0.5), (120, 34), (0, 0)), GOLD, [
                    text("Text", fill(), "NEXT UP", 18, "MiddleCenter", "#1d2a35ff", True)], active=False),
                text("Name", rect((0, 0), (1, 0), (0.5, 0), (-16, 60), (0, 24)), name.upper(), 18, "MiddleCenter", MUTED, True),
            ])
            # lock on top of the texts: move it last but keep it child 1 -> draw order is by sibling order,
            # so the caption goes before it
            btns.append(b)
        pages.append(obj("Page%d" % (p + 1), [fill()], btns, active=False))
    # children of the list: 0 pages, 1 chapter heading, 2 chapters button, 3 arrows
    lst = obj("LevelList", [fill()], [
        obj("Pages", [fill()], pages),
        text("Hint", rect((0.5, 0), None, (0.5, 0), (900, 40), (0, 150)), "Pick a mission. The newest one pays ten times its reward.",
             20, "MiddleCenter", MUTED),
        button("ChaptersBtn", rect((0.5, 0), None, (0.5, 0), (240, 70), (0, 50)), "CHAPTERS", [call("ShowChapters")]),
        obj("Arrows", [fill()], [
            button("PrevPageBtn", rect((0, 0.5), None, (0, 0.5), (80, 120), (40, -20)), "<", [call("PrevLevelPage")], BTN, 40),
            button("NextPageBtn", rect((1, 0.5), None, (1, 0.5), (80, 120), (-40, -20)), ">", [call("NextLevelPage")], BTN, 40),
        ]),
    ])
    detail = obj("MissionDetailPnl", [fill()], [
        card("Card", (1000, 460), (0, 20), "", [
            text("MissionTitleTxt", rect((0, 1), (1, 1), (0.5, 1), (-40, 64), (0, 0)), "LEVEL 1", 30, "MiddleCenter", WHITE, True),
            text("MissionDescriptionTxt", rect((0, 1), None, (0, 1), (560, 150), (30, -84)), "", 20, "UpperLeft", WHITE),
            text("ObjectivesHeading", rect((0, 1), None, (0, 1), (560, 30), (30, -240)), "OBJECTIVES", 20, "MiddleLeft", GOLD, True),
            text("MissionObjectivesTxt", rect((0, 1), None, (0, 1), (560, 150), (30, -276)), "", 20, "UpperLeft", WHITE),
            image("Divider", rect((1, 0), (1, 1), (1, 0.5), (2, -110), (-380, -32)), LINE),
            text("DifficultyHeading", rect((1, 1), None, (1, 1), (330, 30), (-25, -84)), "DIFFICULTY", 20, "MiddleLeft", GOLD, True),
            button("Easy", rect((1, 1), None, (1, 1), (330, 64), (-25, -122)), "EASY", [dispatch(22)], GREEN, 22),
            button("Normal", rect((1, 1), None, (1, 1), (330, 64), (-25, -196)), "NORMAL", [dispatch(23)], BTN, 22),
            button("Hard", rect((1, 1), None, (1, 1), (330, 64), (-25, -270)), "HARD", [dispatch(24)], BTN, 22),
            text("RewardHeading", rect((1, 0), None, (1, 0), (330, 30), (-25, 90)), "REWARD", 20, "MiddleLeft", GOLD, True),
            text("RewardIcon", rect((1, 0), None, (1, 0), (330, 50), (-25, 36)), "$", 34, "MiddleLeft", "#7ed957ff", True),
            text("missionRewardsTxt", rect((1, 0), None, (1, 0), (290, 50), (-25, 36)), "0", 34, "MiddleLeft", WHITE, True),
        ], banner="#1d2a35ff"),
    ], active=False)
    # the reward figure sits right of the $ sign
    return dim_panel("EpisodesPanel", [lst, detail])

# [SECTION] Exclusive missions
EXCL = [("AIRBASE RAID", 7, "2.5", 4), ("ARCTIC STORM", 8, "3", 7), ("RIVER INFERNO", 3, "5", 10), ("RESCUE UNDER FIRE", 15, "2", 13)]

def exclusive():
    btns = []
    for k, (title, lvl, diff, opens) in enumerate(EXCL):
        btns.append(button("Mission%d" % (k + 1), rect((0.5, 0.5), None, (0.5, 0.5), (270, 330), (-435 + k * 290, -30)), None,
                           [dispatch(45 + k)], "#3b2448f0", children=[
            text("Label", rect((0, 1), (1, 1), (0.5, 1), (-24, 90), (0, -30)), title, 26, "MiddleCenter", WHITE, True),
            text("Info", rect((0, 0), (1, 0), (0.5, 0), (-24, 80), (0, 40)), "Replays level %d\nenemies x%s" % (lvl, diff), 20,
                 "MiddleCenter", GOLD, True),
            lock_icon("Lock", 1.4, "OPENS AFTER LEVEL %d" % (opens - 1), active=False),
        ]))
    return dim_panel("SpecialMissionsPanel", [
        obj("Missions", [fill()], btns),
        text("Hint", rect((0.5, 0), None, (0.5, 0), (1000, 40), (0, 70)),
             "Hard replays of earlier missions for upgraded gunships.", 20, "MiddleCenter", MUTED),
    ])

# [SECTION] Settings, rating, small panels
def panel_title(title):
    return text("Title", rect((0, 1), (1, 1), (0.5, 1), (0, 90), (0, -40)), title, 40, "MiddleCenter", WHITE, True)

def desktop_panels():
    # Rows are built by the components at run time, under the title.
    desktop = dim_panel("DesktopPanel", [panel_title("KEYS, SOUND & DISPLAY")], color="#0b1219f4")
    desktop["components"].append({"type": "DesktopSettings"})
    help_panel = dim_panel("HelpPanel", [
        panel_title("CONTROLS"),
        button("CloseBtn", rect((0.5, 0), None, (0.5, 0), (260, 64), (0, 30)), "CLOSE",
               [call("toggle", None, MENU, "ControlsHelp")], GREEN),
    ], color="#0b1219f4")
    help_panel["components"].append({"type": "ModalPanel"})
    desktop["components"].append({"type": "ModalPanel"})
    return [desktop, help_panel]

def settings():
    row = lambda y, label: text("L" + label, rect((0, 1), None, (0, 1), (260, 64), (40, y)), label, 22, "MiddleLeft", GOLD, True)
    S = "Canvas/SettingPanel/Card/"
    return dim_panel("SettingPanel", [
        card("Card", (900, 560), (0, -10), "SETTINGS", [
            row(-90, "CONTROLS"),
            button("TiltControlBtn", rect((0, 1), None, (0, 1), (280, 64), (300, -90)), "TILT", [dispatch(50)]),
            button("JoystickControlBtn", rect((0, 1), None, (0, 1), (280, 64), (300, -90)), "JOYSTICK", [dispatch(49)], active=False),
            text("ControlsHint", rect((0, 1), None, (0, 1), (280, 64), (600, -90)), "tap to switch", 18, "MiddleLeft", MUTED),
            row(-170, "SOUND"),
            button("SoundOnBtn", rect((0, 1), None, (0, 1), (280, 64), (300, -170)), "SOUND ON", [dispatch(51)]),
            button("SoundOffBtn", rect((0, 1), None, (0, 1), (280, 64), (300, -170)), "SOUND OFF", [dispatch(52)], RED, active=False),
            button("DesktopBtn", rect((0, 1), None, (0, 1), (280, 64), (600, -170)), "KEYS & DISPLAY",
                   [setactive("Canvas/DesktopPanel", True)], BTN, 20),
            row(-250, "FLIGHT SCHOOL"),
            button("TutorialBtn", rect((0, 1), None, (0, 1), (280, 64), (300, -250)), "FLY IT AGAIN",
                   [setactive("Canvas/TutorialMessageBox", True)]),
            row(-330, "PROFILE"),
            button("EraseBtn", rect((0, 1), None, (0, 1), (280, 64), (300, -330)), "ERASE PROGRESS",
                   [setactive("Canvas/SettingPanel/ErasePanel", True)], RED),
            button("DeveloperResetBtn", rect((0, 1), None, (0, 1), (280, 64), (600, -330)), "DEV: TEST FUNDS", [dispatch(26)],
                   "#444444ff", 18, active=False),
            button("RateBtn", rect((0, 0), None, (0, 0), (250, 70), (40, 30)), "RATE US", [dispatch(37)], "#8a5a1eff"),
            button("MoreGamesBtn", rect((0.5, 0), None, (0.5, 0), (250, 70), (0, 30)), "MORE GAMES", [dispatch(1)]),
            button("CloseBtn", rect((1, 0), None, (1, 0), (250, 70), (-40, 30)), "DONE", [dispatch(15)], GREEN),
        ]),
        dim_panel("ErasePanel", [card("Card", (620, 300), (0, 0), "ERASE PROGRESS?", [
            text("Info", rect((0.5, 0.5), None, (0.5, 0.5), (540, 80), (0, 20)),
                 "Cash, gunships and unlocked levels go back to a new pilot's.", 20, "MiddleCenter", WHITE),
            button("YesBtn", rect((0.5, 0), None, (0.5, 0), (240, 70), (-135, 24)), "ERASE", [dispatch(55)], RED),
            button("NoBtn", rect((0.5, 0), None, (0.5, 0), (240, 70), (135, 24)), "KEEP", [setactive("Canvas/SettingPanel/ErasePanel", False)]),
        ], banner=RED)]),
    ])

def rate_panel():
    stars = [button("Star%d" % i, rect((0.5, 0.5), None, (0.5, 0.5), (84, 84), (-200 + i * 100, 20)), "%d" % (i + 1),
                    [dispatch(40 + i)], "#3a4a58ff", 30) for i in range(5)]
    return dim_panel("RateUsPanel", [card("Card", (640, 380), (0, 0), "ENJOYING ROTORWING?", stars + [
        text("Info", rect((0.5, 1), None, (0.5, 1), (560, 40), (0, -80)), "Tap the stars to rate the game.", 20, "MiddleCenter", WHITE),
        button("SubmitBtn", rect((0.5, 0), None, (0.5, 0), (240, 70), (135, 24)), "SUBMIT", [dispatch(39)], GREEN),
        button("LaterBtn", rect((0.5, 0), None, (0.5, 0), (240, 70), (-135, 24)), "LATER", [dispatch(15)]),
    ])])

def quit_panel():
    return dim_panel("QuitPanel", [card("Card", (560, 280), (0, 0), "LEAVE THE BASE?", [
        text("Info", rect((0.5, 0.5), None, (0.5, 0.5), (480, 60), (0, 20)), "Your progress is saved.", 20, "MiddleCenter", WHITE),
        button("YesBtn", rect((0.5, 0), None, (0.5, 0), (220, 70), (-125, 24)), "QUIT", [dispatch(29)], RED),
        button("NoBtn", rect((0.5, 0), None, (0.5, 0), (220, 70), (125, 24)), "STAY", [dispatch(30)], GREEN),
    ], banner=RED)])

def congrats():
    return dim_panel("congratsPanel", [card("Card", (640, 320), (0, 0), "CAMPAIGN COMPLETE", [
        text("Info", rect((0.5, 0.5), None, (0.5, 0.5), (560, 100), (0, 20)),
             "All twenty missions flown. Outstanding work, commander.\nNew missions are on their way.", 20, "MiddleCenter", WHITE),
        button("OkBtn", rect((0.5, 0), None, (0.5, 0), (240, 70), (0, 24)), "OK", [call("closePanel")], GREEN),
    ], banner="#8a5a1eff")])

def simple_screen(name, title_text, body, extra=None):
    return dim_panel(name, [
        image("Card", rect((0.5, 0.5), None, (0.5, 0.5), (760, 300), (0, -20)), CARD, [
            text("Heading", rect((0, 1), (1, 1), (0.5, 1), (-40, 60), (0, -20)), title_text, 28, "MiddleCenter", GOLD, True),
            text("Info", rect((0, 0), (1, 1), (0.5, 0.5), (-60, -120), (0, 0)), body, 20, "MiddleCenter", WHITE)] + (extra or []),
            raycast=True)])

# [SECTION] Currency shop
PACKS = [(50, "$0.99"), (150, "$1.99"), (300, "$3.49"), (500, "$4.99"), (750, "$6.99"), (1200, "$9.99"),
         (1800, "$13.99"), (2500, "$17.99")]
EXCHANGES = [(40, 210000), (100, 550000), (200, 1150000), (400, 2400000)]

def fmt(n):
    return "{:,}".format(n)

def currency_shop():
    P = "Canvas/CurrencyShopPanel/"
    tabs = obj("Tabs", [rect((0.5, 1), None, (0.5, 1), (1000, 64), (0, -124))], [
        button("Tab%d" % k, rect((0, 0.5), None, (0, 0.5), (240, 60), (k * 253, 0)), name, [dispatch(18 + k)], BTN, 20)
        for k, name in enumerate(["GOLD", "CASH", "DIAMONDS", "SUPPLIES"])])
    packs = []
    for i, (gold, price) in enumerate(PACKS):
        col, row = i % 4, i // 4
        packs.append(button("Pack%d" % i, rect((0.5, 0.5), None, (0.5, 0.5), (250, 200), (-390 + col * 260, 105 - row * 215)), None,
                            [call("BuyGoldPack", i)], "#1d2a35ff", children=[
            image("Coin", rect((0.5, 1), None, (0.5, 1), (54, 54), (0, -22)), GOLD),
            text("Amount", rect((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 40), (0, 6)), fmt(gold) + " GOLD", 26, "MiddleCenter", WHITE, True),
            image("PriceBack", rect((0, 0), (1, 0), (0.5, 0), (-30, 50), (0, 16)), GREEN, [
                text("Price", fill(), price, 24, "MiddleCenter", WHITE, True)])]))
    offers = []
    for i, (gold, cash) in enumerate(EXCHANGES):
        offers.append(button("Offer%d" % i, rect((0.5, 0.5), None, (0.5, 0.5), (250, 300), (-390 + i * 260, 0)), None,
                             [call("OnInApppurchaseBtnClick", str(10 + i))], "#1d2a35ff", children=[
            text("Cash", rect((0, 1), (1, 1), (0.5, 1), (0, 50), (0, -40)), "$ " + fmt(cash), 28, "MiddleCenter", "#7ed957ff", True),
            text("For", rect((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 30), (0, 10)), "FOR", 18, "MiddleCenter", MUTED, True),
            image("PriceBack", rect((0, 0), (1, 0), (0.5, 0), (-30, 56), (0, 24)), "#8a5a1eff", [
                image("Coin", rect((0, 0.5), None, (0, 0.5), (26, 26), (20, 0)), GOLD),
                text("Price", rect((0, 0), (1, 1), (0.5, 0.5), (-56, 0), (22, 0)), fmt(gold) + " GOLD", 24, "MiddleCenter",
                     WHITE, True)])]))
    soon = lambda n, t: obj(n, [fill()], [text("Info", rect((0.5, 0.5), None, (0.5, 0.5), (800, 80), (0, 0)), t, 24,
                                                 "MiddleCenter", MUTED, True)], active=False)
    shops = obj("Shops", [rect((0.5, 0.5), None, (0.5, 0.5), (1100, 470), (0, -70))], [
        obj("CashShop", [fill()], packs),
        obj("DollarShop", [fill()], offers + [
            text("Hint", rect((0.5, 0), None, (0.5, 0), (900, 30), (0, -10)), "Trade gold for cash to buy gunships and upgrades.",
                 18, "MiddleCenter", MUTED)], active=False),
        soon("DiamondShop", "Diamonds arrive with a later season."),
        soon("ConsumableShop", "Supplies are bought in the mission's shop column."),
    ])
    return dim_panel("CurrencyShopPanel", [tabs, shops,
        button("WatchVideoForDollorsBtn", rect((1, 0), None, (1, 0), (260, 54), (-40, 20)), "+5 GOLD  VIDEO", [call("giveReward")],
               "#8a5a1eff", 18)])

def focus_frame():
    # Keyboard and controller focus: four gold edges, laid over the focused button by MenuFocus.
    e = 4
    return obj("FocusFrame", [rect((0, 0), None, (0, 0), (100, 100), (0, 0))], [
        image("Top", rect((0, 1), (1, 1), (0.5, 1), (0, e), (0, 0)), GOLD),
        image("Bottom", rect((0, 0), (1, 0), (0.5, 0), (0, e), (0, 0)), GOLD),
        image("Left", rect((0, 0), (0, 1), (0, 0.5), (e, 0), (0, 0)), GOLD),
        image("Right", rect((1, 0), (1, 1), (1, 0.5), (e, 0), (0, 0)), GOLD),
    ], active=False)

def loading():
    return obj("LoadingPanel", [rect((0, 0), (1, 0), (0.5, 0), (0, 110), (0, 0))], [
        image("Back", fill(), "#0b1219f4", raycast=True),
        text("Label", rect((0, 0.5), None, (0, 0.5), (400, 40), (40, 14)), "LOADING MISSION", 24, "MiddleLeft", WHITE, True),
        image("Track", rect((0, 0.5), (1, 0.5), (0.5, 0.5), (-80, 14), (0, -22)), "#2a3946ff", [
            image("LoadingFill", fill(), GREEN, fillMethod="Horizontal", fillAmount=0)]),
    ], active=False)

def tutorial_guide():
    return [
        obj("maskingPanel", [fill(), {"type": "Image", "color": "#000000b0"}], active=False),
        text("missionIndicator", rect((1, 0), None, (1, 0), (300, 40), (-40, 140)), "TAP PLAY  v", 26, "MiddleCenter", GOLD, True,
             active=False),
        button("missionButton", rect((1, 0), None, (1, 0), (300, 100), (-40, 30)), "PLAY", [dispatch(9)], GREEN, 40, active=False),
        obj("tutorialIndicator", [rect((0.5, 0.5))], active=False),
        obj("hangarIndicator", [rect((0.5, 0.5))], active=False),
        obj("hangarButton", [rect((0.5, 0.5))], active=False),
        dim_panel("Welcome_Message", [card("Card", (680, 340), (0, 0), "WELCOME, PILOT", [
            text("Info", rect((0.5, 0.5), None, (0.5, 0.5), (600, 140), (0, 20)),
                 "Your first sortie starts with a short flight school over the base.\nTap PLAY, then pick level 1.",
                 22, "MiddleCenter", WHITE),
            button("OkBtn", rect((0.5, 0), None, (0.5, 0), (240, 70), (0, 24)), "LET'S FLY",
                   [call("closeWelcomeMessage", None, MENU, "TutorialManager")], GREEN),
        ])], active=False, color="#0b121980"),
    ]

def tutorial_box():
    return dim_panel("TutorialMessageBox", [card("Card", (640, 300), (0, 0), "FLIGHT SCHOOL", [
        text("Info", rect((0.5, 0.5), None, (0.5, 0.5), (560, 80), (0, 20)), "Fly the training course again?", 22, "MiddleCenter", WHITE),
        button("YesBtn", rect((0.5, 0), None, (0.5, 0), (240, 70), (-135, 24)), "FLY", [call("GoToTutorialScene", 0)], GREEN),
        button("NoBtn", rect((0.5, 0), None, (0.5, 0), (240, 70), (135, 24)), "NOT NOW", [call("GoToTutorialScene", 1)]),
    ])])

def backdrop():
    return obj("backGround", [fill()], [
        image("Top", rect((0, 1), (1, 1), (0.5, 1), (0, 150), (0, 0)), "#0b121970"),
        image("Bottom", rect((0, 0), (1, 0), (0.5, 0), (0, 170), (0, 0)), "#0b121990"),
    ])

def menu_scene():
    C = "Canvas/"
    M = "Canvas/MainMenuPanel/"
    E = "Canvas/EpisodesPanel/"
    D = E + "MissionDetailPnl/Card/"
    mgr = {
        "type": "MainMenuManagerNew",
        "MainMenuPanel": "Canvas/MainMenuPanel", "Main_UPer_Bar": M + "Main_UPer_Bar", "Main_Bottom_Bar": M + "Main_Bottom_Bar",
        "UpperbarPnl": C + "UpperbarPnl", "EpisodesTitleTxt": C + "UpperbarPnl/EpisodesTitleTxt",
        "TotalDollorsUpperbarTxt": C + "UpperbarPnl/Currency/TotalDollorsUpperbarTxt",
        "TotalGoldInUpperBarTxt": C + "UpperbarPnl/Currency/TotalGoldInUpperBarTxt",
        "TotalDollorsMainMenuTxt": M + "Main_UPer_Bar/Currency/TotalDollorsMainMenuTxt",
        "TotalGoldMainMenuTxt": M + "Main_UPer_Bar/Currency/TotalGoldMainMenuTxt",
        "AllHelis": ["Turntable/Heli%d" % i for i in range(8)],
        "heliDataBase": MENU,
        "HeliPrevBtn": M + "HeliPrevBtn", "HeliNextBtn": M + "HeliNextBtn",
        "HeliPrevBtnNew": M + "Shop_Bar/HeliPrevBtnNew", "HeliNextBtnNew": M + "Shop_Bar/HeliNextBtnNew",
        "BuyHeliBtn": M + "BuyHeliBtn",
        "HeliNameTxt": M + "CentreBarMainMenuPnl/Back/HeliNameTxt", "HomeHeliNameTxt": M + "Main_Bottom_Bar/HomeHeliNameTxt",
        "HeliLVTxt": M + "CentreBarMainMenuPnl/Back/HeliLVTxt", "HeliHPTxt": M + "CentreBarMainMenuPnl/Back/HeliHPTxt",
        "HleiTopSpeedTxt": M + "CentreBarMainMenuPnl/Back/HleiTopSpeedTxt",
        "HeliTurnRateTxt": M + "CentreBarMainMenuPnl/Back/HeliTurnRateTxt",
        "HeliDetailsTxt": M + "CentreBarMainMenuPnl/Back/HeliDetailsTxt",
        "HeliPriceTxt": M + "CentreBarMainMenuPnl/PriceLabel/HeliPriceTxt",
        "CentreBarMainMenuPnl": M + "CentreBarMainMenuPnl", "Shop_Bar": M + "Shop_Bar",
        "HeliCopterParent": M + "Shop_Bar/Frame/Scroll/Viewport/HeliCopterParent", "StorePanel": M + "StorePanel",
        "BuyNewPlanePnl": M + "BuyNewPlanePnl", "NotEnoughCashPanel": M + "NotEnoughCashPanel",
        "StartMissionBtnObj": M + "StartMissionBtnObj", "BuyBtnHeliSelNewObject": M + "BuyBtnHeliSelNewObject",
        "heliarrow": M + "heliarrow", "buyarrow": M + "buyarrow",
        "EpisodesActPanel": C + "EpisodesActPanel",
        "EpisodesActPages": [C + "EpisodesActPanel/Pages/Page%d" % (p + 1) for p in range(2)],
        "EpisodesActAllBtns": [C + "EpisodesActPanel/Pages/Page%d/Chapter%d" % (k // 2 + 1, k + 1) for k in range(4)],
        "EpisodeActNextPageBtn": C + "EpisodesActPanel/NextPageBtn", "EpisodeActPrevPageBtn": C + "EpisodesActPanel/PrevPageBtn",
        "EpisodeActTitleTxt": C + "EpisodesActPanel/EpisodeActTitleTxt",
        "EpisodesPanel": C + "EpisodesPanel",
        "EpisodesPages": [E + "LevelList/Pages/Page%d" % (p + 1) for p in range(4)],
        "EpisodesNextPageBtn": E + "LevelList/Arrows/NextPageBtn", "EpisodesPrevPageBtn": E + "LevelList/Arrows/PrevPageBtn",
        "MissionDetailPnl": E + "MissionDetailPnl", "MissionTitleTxt": D + "MissionTitleTxt",
        "MissionDescriptionTxt": D + "MissionDescriptionTxt", "MissionObjectivesTxt": D + "MissionObjectivesTxt",
        "missionRewardsTxt": D + "missionRewardsTxt",
        "difficultyEasyBtn": D + "Easy", "difficultyNormalBtn": D + "Normal", "difficultyhardBtn": D + "Hard",
        "SpecialMissionsPanel": C + "SpecialMissionsPanel", "LoadingPanel": C + "LoadingPanel",
        "LoadingFill": C + "LoadingPanel/Track/LoadingFill", "TutorialMessageBox": C + "TutorialMessageBox",
        "CompetitionModePanel": C + "CompetitionModePanel", "CurrencyShopPanel": C + "CurrencyShopPanel",
        "INAPP_PANEl": C + "CurrencyShopPanel/Shops",
        "cashStore": C + "CurrencyShopPanel/Tabs/Tab0", "dollarStore": C + "CurrencyShopPanel/Tabs/Tab1",
        "WatchVideoForDollorsBtn": C + "CurrencyShopPanel/WatchVideoForDollorsBtn",
        "SettingPanel": C + "SettingPanel", "TiltControlBtn": C + "SettingPanel/Card/TiltControlBtn",
        "JoystickControlBtn": C + "SettingPanel/Card/JoystickControlBtn",
        "SoundOnBtn": C + "SettingPanel/Card/SoundOnBtn", "SoundOffBtn": C + "SettingPanel/Card/SoundOffBtn",
        "DeveloperResetBtn": C + "SettingPanel/Card/DeveloperResetBtn",
        "RateUsPanel": C + "RateUsPanel", "StarsBtns": [C + "RateUsPanel/Card/Star%d" % i for i in range(5)],
        "QuitPanel": C + "QuitPanel", "congratsPanel": C + "congratsPanel", "backGround": C + "backGround",
        "canvas": "Canvas",
        "ButtonClick": ["", ""],
        "ButtonClickColor": [GREEN, BTN],
        "ButtonHighlightColor": ["#ffffffff", "#ffffffff", "#1d2a35e8", "#2e7d32ff", GOLD],
        "soundManager": "SoundManager",
        **upgrade_fields(),
        "missionDetails": [{"DifficultyLevel": 2 if L <= 2 else 3, "Mission": LEVELS[L - 1][1], "Objectives": LEVELS[L - 1][2],
                            "Rewards1": 200 + 50 * L, "Rewards2": (200 + 50 * L) * 3 // 2, "Rewards3": (200 + 50 * L) * 2}
                           for L in range(1, 21)],
    }
    tut = {"type": "TutorialManager", "Welcome_Message": C + "Welcome_Message", "maskingPanel": C + "maskingPanel",
           "missionIndicator": C + "missionIndicator", "missionButton": C + "missionButton",
           "EpisodePanel": C + "EpisodesActPanel", "tutorialIndicator": C + "tutorialIndicator",
           "hangarIndicator": C + "hangarIndicator", "hangarButton": C + "hangarButton"}
    canvas_children = [
        backdrop(), home(), chapters(), level_pages(), exclusive(),
        simple_screen("CompetitionModePanel", "COMPETITION", "Weekly pilot rankings open with the next season."),
        currency_shop(),
        settings(), upper_bar(), rate_panel(), quit_panel(), congrats(), tutorial_box(),
    ] + tutorial_guide() + desktop_panels() + [loading(), focus_frame()]
    for d in canvas_children[2:]:
        pass
    scene = {
        "settings": {"render": {"fog": False, "ambientColor": [0.46, 0.48, 0.54], "sun": "Sun"}},
        "objects": [
            {"name": "Services", "components": [{"type": "Ads_Manager"}, {"type": "GameAnalytics"}]},
            # Its own object: the loader's kept services make this scene's Services a copy that
            # destroys itself, and the store must not go with it.
            {"name": "Purchases", "components": [{"type": "Purchaser"}]},
            {"template": "Sounds/SoundManager", "name": "SoundManager", "tag": "soundmanager",
             "override": {"BgMusic": {"components": [{"type": "AudioSource", "clip": "Music/MenuLoop"}]}}},
            {"name": MENU, "components": [{"type": "CSVReading"}, mgr, tut,
                                          {"type": "MenuFocus", "FocusFrame": "Canvas/FocusFrame", "canvas": "Canvas"},
                                          {"type": "ControlsHelp", "panel": "Canvas/HelpPanel"}, {"type": "ShowToast"}, {"type": "GradientBackground"},
                                          {"type": "SoundController", "mainBg": "SoundManager/BgMusic",
                                           "helisound": "Turntable/EngineSound"}]},
        ] + hangar() + [
            {"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas"}], "children": canvas_children},
        ],
    }
    return scene

def loader_scene():
    return {
        "objects": [
            {"name": "Services", "components": [{"type": "Ads_Manager"}, {"type": "GameAnalytics"}]},
            {"name": "Loader", "components": [{"type": "LoadSpecificLevel", "BuildSceneIndex": 1, "time": 5,
                                               "ProgressFill": "Canvas/Bar/Track/Fill", "ProgressTxt": "Canvas/Bar/Percent"}]},
            {"name": "Main Camera", "tag": "MainCamera",
             "components": [{"type": "Camera", "clearFlags": "solidColor", "backgroundColor": "#0b1219"}]},
            {"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas"}], "children": [
                image("Backdrop", fill(), "#0b1219ff"),
                image("Horizon", rect((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 2), (0, -40)), "#2e7d3260"),
                text("Title", rect((0.5, 0.5), None, (0.5, 0.5), (1000, 110), (0, 90)), "ROTORWING", 84, "MiddleCenter", WHITE, True),
                text("Tagline", rect((0.5, 0.5), None, (0.5, 0.5), (1000, 40), (0, 10)), "GUNSHIP COMMAND", 26, "MiddleCenter", GOLD, True),
                obj("Bar", [rect((0.5, 0), None, (0.5, 0), (720, 90), (0, 80))], [
                    text("Label", rect((0, 1), None, (0, 1), (400, 34), (0, 0)), "LOADING", 22, "MiddleLeft", MUTED, True),
                    text("Percent", rect((1, 1), None, (1, 1), (200, 34), (0, 0)), "0%", 22, "MiddleRight", WHITE, True),
                    image("Track", rect((0, 0), (1, 0), (0.5, 0), (0, 18), (0, 10)), "#2a3946ff", [
                        image("Fill", fill(), GREEN, fillMethod="Horizontal", fillAmount=0)]),
                ]),
                text("Hint", rect((0.5, 0), None, (0.5, 0), (1100, 40), (0, 24)),
                     "Tip: the newest open mission pays ten times its reward.", 18, "MiddleCenter", MUTED),
            ]},
        ],
    }

def dump(path, header, scene):
    with open(path, "w") as f:
        f.write(header)
        f.write(compact(scene))
        f.write("\n")

dump(os.path.join(ROOT, "content/scenes/02MainMenu.json"),
     "// Main menu (build index 1): the home screen over the turning gunship in the hangar, chapters,\n"
     "// level pages, mission detail, exclusive missions, settings, rating and the small panels. Every\n"
     "// button calls MainMenuManagerNew.OnBtnClick with its number.\n", menu_scene())
dump(os.path.join(ROOT, "content/scenes/01Loader.json"),
     "// Start-up scene (build index 0): first-run keys, the title and a loading bar, then the menu.\n", loader_scene())
