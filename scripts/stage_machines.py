#!/usr/bin/env python3
"""Writes the machines of the six stage templates (assets/Resources/Prefab/Stage/Stage_N.json).

Each stage keeps its StageManager block (prices, levels, door and part references) exactly as it stands in
the file, and its sign text; everything under the stage root is rebuilt here: the room behind the machine,
the cabinet with its glass, the kettle and hopper with the overflow door, the stage's own machine of parts,
the five parts that the object level reveals, the cover that the object level removes, and the goal.

Run it from the repository root after changing a layout: python3 scripts/stage_machines.py [N ...]
"""
import json
import math
import re
import sys
from pathlib import Path

STAGE_DIR = Path("assets/Resources/Prefab/Stage")

# The cabinet: inner width 9.2 (walls at x = +-4.7), floor top at y 0.3, roof at 12.3, inner depth z +-1.0.
HALF_W = 4.6
DEPTH = 1.9  # parts stop 0.05 short of the glass and the back wall, so no face lies on another
ROOF_Y = 12.3


def r3(v):
    return [round(float(x), 4) for x in v]


def node(name, pos=None, rot=None, scale=None, comps=None, children=None, id=None, active=None, tag=None):
    n = {"name": name}
    if id:
        n["id"] = id
    if tag:
        n["tag"] = tag
    if active is not None:
        n["active"] = active
    if pos is not None:
        n["position"] = r3(pos)
    if rot is not None and any(abs(x) > 1e-9 for x in rot):
        n["rotation"] = r3(rot)
    if scale is not None:
        n["scale"] = r3(scale)
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n


def look(color, mesh="Box", transparent=False, emission=None, lit=True):
    c = {"type": "MeshRenderer", "mesh": mesh, "color": r3(color)}
    if transparent:
        c["transparent"] = True
    if emission:
        c["emission"] = r3(emission)
    if not lit:
        c["lit"] = False
    return c


def solid(friction=0.0, bounciness=None):
    c = {"type": "BoxCollider", "friction": friction}
    if bounciness is not None:
        c["bounciness"] = bounciness
    return c


def trigger():
    return {"type": "BoxCollider", "isTrigger": True}


def box(name, pos, size, color, rot_z=0.0, collide=True, **kw):
    comps = [look(color, emission=kw.pop("emission", None), transparent=kw.pop("transparent", False))]
    if collide:
        comps.append(solid(kw.pop("friction", 0.0), kw.pop("bounciness", None)))
    return node(name, pos, [0, 0, rot_z], size, comps, **kw)


def ramp(name, a, b, color, thick=0.16, depth=DEPTH, **kw):
    """A plank from point a to point b (x, y) across the cabinet's depth."""
    (x1, y1), (x2, y2) = a, b
    length = math.hypot(x2 - x1, y2 - y1)
    angle = math.degrees(math.atan2(y2 - y1, x2 - x1))
    return box(name, [(x1 + x2) / 2, (y1 + y2) / 2, 0], [length, thick, depth], color, angle, **kw)


def on(r, x):
    """Height of the upper face of ramp r = (a, b) at x."""
    (x1, y1), (x2, y2) = r
    return y1 + (y2 - y1) * (x - x1) / (x2 - x1) + 0.08


def along(a, b):
    """Euler angles that turn an object's forward axis from a toward b in the x-y plane."""
    (x1, y1), (x2, y2) = a, b
    dx, dy = x2 - x1, y2 - y1
    down = math.degrees(math.atan2(-dy, abs(dx)))
    return [down, 90 if dx >= 0 else -90, 0]


def belt(name, a, b, speed, color, stripe, **kw):
    """A conveyer: a plank with stripes and, just above it, the trigger volume that speeds pieces along it."""
    (x1, y1), (x2, y2) = a, b
    length = math.hypot(x2 - x1, y2 - y1)
    angle = math.atan2(y2 - y1, x2 - x1)
    nx, ny = -math.sin(angle), math.cos(angle)  # the belt's upper side
    children = [ramp("Plank", a, b, color)]
    for i in range(int(length / 0.6)):
        t = (i + 0.5) / int(length / 0.6)
        px, py = x1 + (x2 - x1) * t + nx * 0.085, y1 + (y2 - y1) * t + ny * 0.085
        children.append(node("Stripe", [px, py, 0], [0, 0, math.degrees(angle)], [0.12, 0.02, DEPTH - 0.1],
                             [look(stripe)]))
    mx, my = (x1 + x2) / 2 + nx * 0.3, (y1 + y2) / 2 + ny * 0.3
    children.append(node("Belt", [mx, my, 0], along(a, b) if x2 >= x1 else along(a, b), [DEPTH, 0.45, length],
                         [trigger(), {"type": "Conveyer", "Speed": speed}]))
    return node(name, children=children, **kw)


def wheel(name, center, radius, speed, color, hub, reverse=False, paddles=4, **kw):
    """A paddle wheel turning about the depth axis at speed squared degrees a second."""
    kids = [node("Hub", [0, 0, 0], [90, 0, 0], [0.36, DEPTH / 2, 0.36], [look(hub, "Cylinder")])]
    for i in range(paddles):
        a = 180.0 * i / paddles
        kids.append(node("Paddle", [0, 0, 0], [0, 0, a], [radius * 2, 0.14, DEPTH - 0.1],
                         [look(color), solid(0.0, 0.2)]))
    return node(name, center, None, None,
                [{"type": "RotObj", "Rot_Speed": speed, "_Dir": 2, "isRevers": reverse}], kids, **kw)


def dye(name, pos, size, type_num, colors, frame, **kw):
    """A dye station: an arch around a glowing curtain whose volume dyes and pays for passing pieces."""
    w, h = size
    kids = [
        node("Post_L", [-w / 2, 0, 0], None, [0.12, h, DEPTH], [look(frame)]),
        node("Post_R", [w / 2, 0, 0], None, [0.12, h, DEPTH], [look(frame)]),
        node("Lintel", [0, h / 2, 0], None, [w + 0.24, 0.14, DEPTH], [look(frame)]),
        # A glowing band in the station's dye on the lintel's front, so pink and blue read at a glance.
        node("Band", [0, h / 2, -DEPTH / 2 - 0.03], None, [w + 0.1, 0.1, 0.04],
             [look(colors[0], emission=[c * 0.7 for c in colors[0]])]),
        node("Curtain", [0, 0, 0.3], None, [w - 0.14, h - 0.1, 0.04],
             [look(colors[0] + [0.5], transparent=True, emission=[c * 0.6 for c in colors[0]])]),
        node("Dye", [0, 0, 0], None, [w, h, DEPTH],
             [trigger(), {"type": "ColorChanger", "TypeNum": type_num, "_ChangeMat": [r3(c) for c in colors]}]),
    ]
    return node(name, pos, None, None, None, kids, **kw)


def fan(name, pos, direction_deg, speed, size, housing, blade, **kw):
    """A blower: a housing with a spinning rotor and an unseen volume that pushes along direction."""
    d = math.radians(direction_deg)
    ux, uy = math.cos(d), math.sin(d)
    length, width = size
    kids = [
        node("Housing", [-ux * 0.15, -uy * 0.15, 0], [0, 0, direction_deg - 90], [1.1, 0.25, 1.1],
             [look(housing, "Cylinder")]),
        node("Rotor", [0, 0, 0], [0, 0, direction_deg - 90], None,
             [{"type": "RotObj", "Rot_Speed": 26, "_Dir": 1}],
             [node("Blade", [0, 0.12, 0], [0, a, 0], [0.8, 0.03, 0.16], [look(blade)]) for a in (0, 60, 120)]),
        node("Air", [ux * length / 2, uy * length / 2, 0], along((0, 0), (ux, uy)) if abs(ux) > 1e-6
             else [-90 if uy > 0 else 90, 0, 0], [DEPTH, width, length] if abs(ux) > 1e-6 else [width, DEPTH, length],
             [look([1, 1, 1, 0.1], transparent=True), trigger(), {"type": "Fan", "Speed": speed}]),
    ]
    return node(name, pos, None, None, None, kids, **kw)


def turntable(n, stand, **kw):
    """The last part an object level buys: on a stand by the kettle, the piece of the next stage turns slowly,
    a look at what the next machine makes (on the last stage, a gold piece)."""
    kind, colour = (PIECES[n + 1]["obj"], PIECES[n + 1]["mats"][0]) if n + 1 in PIECES else (0, [1.0, 0.78, 0.12])
    mesh = PIECE_MESHES[kind]
    # A coin stands on its edge so that it shows its face as it turns.
    rot, size = ([90, 0, 0], [2.4, 3.6, 2.4]) if mesh == "Coin" else (None, [2.2, 2.2, 2.2])
    return node("Turntable", [-2.7, 10.85, -0.4], None, None, None, [
        node("Stand", [0, -0.3, 0], None, [0.8, 0.08, 0.8], [look(stand, "Cylinder")]),
        node("Table", [0, 0, 0], None, None, [{"type": "Quillfen.Rotate"}], [
            node("Next_Piece", [0, 0, 0], rot, size, [look(colour, mesh, emission=[c * 0.3 for c in colour])])]),
    ], **kw)


def scatter(name, pos, size, lo, hi, **kw):
    return node(name, pos, None, [size[0], size[1], DEPTH],
                [trigger(), {"type": "Entrance_Force", "Min_Force": lo, "Max_Force": hi}], **kw)


def bumper(name, pos, size, color, rise, period, **kw):
    """A bar that moves up and down forever in the pieces' way."""
    return node(name, pos, None, [size[0], size[1], DEPTH - 0.1],
                [look(color), solid(0.0, 0.5), {"type": "TweenMove", "_state": 0, "Move_y": rise,
                                                 "Move_time": period, "_ease": 6}], **kw)


def slider(name, pos, size, color, travel, period, restart=False, **kw):
    """A bar sweeping over a ramp, high enough that a piece passes under it and only a heap gets pushed."""
    return node(name, pos, None, [size[0], size[1], DEPTH - 0.1],
                [look(color), solid(0.0, 0.3), {"type": "TweenMove", "_state": 6 if restart else 1,
                                                 "Move_x": travel, "Move_time": period, "_ease": 0 if restart else 6}],
                **kw)


def thrower(name, pos, throw_to_deg, color, hold, carry=0.35, **kw):
    """A catapult cup: pieces that fall in are carried to its hand and thrown at 10 units a second."""
    d = math.radians(throw_to_deg)
    rot = along((0, 0), (math.cos(d), math.sin(d)))
    return node(name, pos, None, None, None, [
        node("Cup", [0, -0.2, 0], None, [0.9, 0.1, DEPTH - 0.2], [look(color)]),
        node("Cup_L", [-0.45, 0, 0], None, [0.08, 0.4, DEPTH - 0.2], [look(color)]),
        node("Cup_R", [0.45, 0, 0], None, [0.08, 0.4, DEPTH - 0.2], [look(color)]),
        node("Thrower", [0, 0, 0], rot, [DEPTH - 0.2, 0.35, 0.8],
             [trigger(), {"type": "TweenMove", "_state": 2, "Move_time": carry}],
             [node("Hand", hold)]),
    ], **kw)


def mesh_changer(name, pos, size, mesh, frame, glow, **kw):
    w, h = size
    return node(name, pos, None, None, None, [
        node("Ring", [0, h / 2, 0], None, [w + 0.2, 0.12, DEPTH], [look(frame)]),
        node("Glow", [0, 0, 0.35], None, [w, h, 0.04], [look(glow + [0.3], transparent=True, emission=glow)]),
        node("Shaper", [0, 0, 0], None, [w, h, DEPTH], [trigger(), {"type": "MeshChanger", "Change_Mesh": mesh}]),
    ], **kw)


def press(name, base, top_y, low_y, mesh, mat, head, doors, **kw):
    """The compressor: a press head on a frame that drops onto the belt below it and squeezes pieces."""
    bx, by = base
    return node(name, [bx, by, 0], None, None, None, [
        node("Column_L", [-1.0, (top_y + 0.6) / 2, 0], None, [0.16, top_y + 0.6, 0.3], [look(doors)]),
        node("Column_R", [1.0, (top_y + 0.6) / 2, 0], None, [0.16, top_y + 0.6, 0.3], [look(doors)]),
        node("Beam", [0, top_y + 0.7, 0], None, [2.2, 0.2, 0.4], [look(doors)]),
        node("Press", [0, top_y, 0], None, None, [
            look(head), {"type": "BoxCollider", "isTrigger": True, "size": [1.6, 0.8, DEPTH]},
            {"type": "Compressor", "Max_Y": top_y, "Min_Y": low_y, "Change_Mesh": mesh, "_ChangeMat": r3(mat),
             "Coll_Size": [1.7, 1.2, DEPTH], "Min_Force": 0.6, "Max_Force": 1.0, "_ease": 5}], [
            node("Door_L", [-0.8, -0.35, -0.7], None, [0.05, 0.5, 0.5], [look(doors)]),
            node("Door_R", [0.8, -0.35, -0.7], None, [0.05, 0.5, 0.5], [look(doors)]),
        ]),
    ], **kw)


def cannon(name, pos, bullets, barrel, base, **kw):
    """A cannon the player aims by dragging; its bullets take the colour of the balloons they cross."""
    return node(name, pos, None, None, None, [
        node("Base", [0, -0.35, 0], None, [0.7, 0.3, 0.7], [look(base, "Cylinder")]),
        node("Barrel", [0, 0, 0], [-60, -90, 0], None, [
            {"type": "LineRenderer", "width": 0.05, "color": [1, 1, 1, 0.8]},
            {"type": "Cannon", "Max_Bullet_Count": bullets, "Power": 3, "Shoot_Interval": 0.15}], [
            node("Muzzle", [0, 0, 0.7]),
            node("Tube", [0, 0, 0.3], [90, 0, 0], [0.3, 0.4, 0.3], [look(barrel, "Cylinder")]),
        ]),
    ], **kw)


def balloon(name, pos, color, **kw):
    return node(name, pos, None, [0.6, 0.7, 0.6], [look(color, "Sphere"), trigger()], tag="Change_Color", **kw)


def snake_garden(name, pos, ground, fence, head, **kw):
    """A plinth in front of the glass where the snake circles and hops."""
    x, y, z = pos
    return node(name, pos, None, None, None, [
        node("Ground", [0, 0, 0], None, [3.2, 0.24, 1.3], [look(ground), solid(0.0)], tag="Ground"),
        node("Fence_F", [0, 0.25, -0.62], None, [3.2, 0.3, 0.06], [look(fence), solid(0.0)]),
        node("Fence_B", [0, 0.25, 0.62], None, [3.2, 0.3, 0.06], [look(fence), solid(0.0)]),
        node("Fence_L", [-1.57, 0.25, 0], None, [0.06, 0.3, 1.3], [look(fence), solid(0.0)]),
        node("Fence_R", [1.57, 0.25, 0], None, [0.06, 0.3, 1.3], [look(fence), solid(0.0)]),
        # Unseen walls, thick and tall, behind the low rails: the head moves by its transform each frame, and
        # on a slow frame a thin rail would let it step through and fall off the plinth.
        node("Pen_F", [0, 0.6, -0.8], None, [3.6, 1.2, 0.3], [solid(0.0)]),
        node("Pen_B", [0, 0.6, 0.8], None, [3.6, 1.2, 0.3], [solid(0.0)]),
        node("Pen_L", [-1.75, 0.6, 0], None, [0.3, 1.2, 1.9], [solid(0.0)]),
        node("Pen_R", [1.75, 0.6, 0], None, [0.3, 1.2, 1.9], [solid(0.0)]),
        node("Snake", [0, 0.4, 0], None, None,
             [{"type": "SnakeMovement", "BodyParts": [{"ref": "snake_head"}], "beginsize": 6, "speed": 0.55,
               "mindistance": 0.22, "bodyprefab": "Prefab/Snake_Body"}], [
                 node("Head", [0.4, 0, 0], None, [0.4, 0.4, 0.4], [
                     look(head, "Sphere"), {"type": "SphereCollider", "radius": 0.5, "friction": 0.0},
                     {"type": "Rigidbody", "mass": 1, "angularDrag": 5, "maxAngularVelocity": 0.1},
                     {"type": "SnakeHead", "JumpPower": 2.6},
                     {"type": "RotObj", "Rot_Speed": 9, "_Dir": 1}], id="snake_head"),
             ]),
    ], **kw)


def rocker(name, pos, length, tilt, period, color, hub, **kw):
    """A seesaw that tips its plank from one side to the other and back: it sends the stream that falls on
    it down one road, then the other, half the time each."""
    return node(name, pos, [0, 0, -tilt], None,
                [{"type": "TweenMove", "_state": 4, "Rot": [0, 0, 2 * tilt], "Rot_time": period, "_ease": 3}], [
                    node("Plank", [0, 0, 0], None, [length, 0.16, DEPTH - 0.1], [look(color), solid(0.0, 0.1)]),
                    node("Hub", [0, -0.12, 0], [90, 0, 0], [0.34, DEPTH / 2, 0.34], [look(hub, "Cylinder")]),
                ], **kw)


def wall(name, x, y0, y1, color, thick=0.12, **kw):
    """A standing board from y0 to y1 with a roof-shaped cap, so nothing comes to rest on its top."""
    h = y1 - y0
    return node(name, children=[
        box("Board", [x, (y0 + y1) / 2, 0], [thick, h, DEPTH], color),
        box("Cap", [x, y1, 0], [thick * 0.72, thick * 0.72, DEPTH], color, 45),
    ], **kw)


def bins(theme, spans, mat, walls, wall_color):
    """Goals side by side at the bottom, one per road, with walls between them that the roads end on. Each
    goal shows a money text and hands a piece to the store now and then on its own clock, so each road's
    product reaches the store however the others run."""
    # The store's three products by the goal that takes them: the bin's front lip says which.
    lips = {"plain": [1.0, 0.97, 0.88], "pink": PINK[0], "blue": BLUE[0]}
    out = []
    for i, (x0, x1, product) in enumerate(spans):
        w = x1 - x0
        out.append(node(f"Goal_{product}", [(x0 + x1) / 2, 0.62, 0], None, [w - 0.1, 0.6, DEPTH], [
            look(theme["goal"] + [0.35], transparent=True, emission=[c * 0.25 for c in theme["goal"]]),
            {"type": "BoxCollider", "isTrigger": True},
            {"type": "Goal", "_waiting_Pool": {"ref": "waiting"}, "Base_Mat": mat}], id="goal" if i == 0 else None))
        out.append(node(f"Lip_{product}", [(x0 + x1) / 2, 0.98, -1.0], None, [w - 0.3, 0.12, 0.06],
                        [look(lips[product], emission=[c * 0.3 for c in lips[product]])]))
    for i, (x, top) in enumerate(walls):
        out.append(wall(f"Divider_{i}", x, 0.3, top, wall_color))
    return node("Goals", children=out)


# ---- The shared frame --------------------------------------------------------------------------------


def room(theme):
    """The wall and floor behind the machine: bands from light to deep fill the portrait screen."""
    top, bottom, floor = theme["wall_top"], theme["wall_bottom"], theme["floor"]
    kids = []
    bands = 7
    for i in range(bands):
        t = i / (bands - 1)
        c = [top[k] * (1 - t) + bottom[k] * t for k in range(3)]
        y = 26 - i * 5
        # Neighbouring bands overlap a little to leave no seam, so they stand at alternate depths.
        kids.append(node(f"Wall_{i}", [0, y, 9 + 0.05 * (i % 2)], None, [60, 5.04, 0.2], [look(c, lit=False)]))
    kids.append(node("Floor", [0, -0.75, 4], None, [60, 0.5, 22], [look(floor)]))
    kids.append(node("Skirting", [0, -0.3, 8.8], None, [60, 0.5, 0.2], [look([c * 0.8 for c in floor])]))
    return node("Room", children=kids)


def cabinet(theme):
    wood, trim, back = theme["wood"], theme["trim"], theme["back"]
    h = ROOF_Y
    kids = [
        # Each panel stops short of the faces it meets, so no two faces share a plane (no z-fighting).
        node("Back", [0, h / 2 + 0.02, 1.1], None, [HALF_W * 2 + 0.36, h - 0.04, 0.2], [look(back), {
            "type": "BoxCollider", "friction": 0.0, "size": [1, 1, 5], "center": [0, 0, 2.0]}]),
        node("Front_Glass", [0, h / 2 + 0.02, -1.1], None, [HALF_W * 2 + 0.2, h - 0.04, 0.1], [
            look([0.86, 0.94, 1.0, 0.12], transparent=True, emission=[0.05, 0.06, 0.08]),
            {"type": "BoxCollider", "friction": 0.0, "size": [1, 1, 10], "center": [0, 0, -4.5]}]),
        node("Left", [-HALF_W - 0.1, h / 2, 0], None, [0.2, h, 2.4], [look(wood), {
            "type": "BoxCollider", "friction": 0.0, "size": [5, 1, 1], "center": [-2.0, 0, 0]}]),
        node("Right", [HALF_W + 0.1, h / 2, 0], None, [0.2, h, 2.4], [look(wood), {
            "type": "BoxCollider", "friction": 0.0, "size": [5, 1, 1], "center": [2.0, 0, 0]}]),
        node("Roof", [0, h + 0.15, 0], None, [HALF_W * 2 + 0.6, 0.3, 2.7], [look(wood), {
            "type": "BoxCollider", "friction": 0.0, "size": [1, 3, 1], "center": [0, 1.0, 0]}]),
        node("Base", [0, 0.15, 0], None, [HALF_W * 2 + 0.6, 0.3, 2.7], [look(wood), {
            "type": "BoxCollider", "friction": 0.0, "size": [1, 3, 1], "center": [0, -1.0, 0]}]),
        # The frame stands proud of the glass (its back face 0.03 in front), so the two never share a plane.
        node("Frame_L", [-HALF_W - 0.12, h / 2, -1.25], None, [0.24, h + 0.3, 0.04], [look(trim)]),
        node("Frame_R", [HALF_W + 0.12, h / 2, -1.25], None, [0.24, h + 0.3, 0.04], [look(trim)]),
        node("Frame_Top", [0, h + 0.05, -1.3], None, [HALF_W * 2 + 0.5, 0.2, 0.06], [look(trim)]),
        node("Frame_Bottom", [0, 0.25, -1.3], None, [HALF_W * 2 + 0.5, 0.2, 0.06], [look(trim)]),
        # Light on the glass: two soft streaks in front of it read as a pane.
        node("Shine_0", [-2.9, 8.2, -1.2], [0, 0, 28], [0.7, 7.0, 0.01],
             [look([1, 1, 1, 0.045], transparent=True, lit=False)]),
        node("Shine_1", [-2.1, 8.6, -1.2], [0, 0, 28], [0.14, 5.5, 0.01],
             [look([1, 1, 1, 0.06], transparent=True, lit=False)]),
        node("Foot_L", [-HALF_W + 0.4, -0.25, 0], None, [0.7, 0.5, 2.3], [look([c * 0.7 for c in wood])]),
        node("Foot_R", [HALF_W - 0.4, -0.25, 0], None, [0.7, 0.5, 2.3], [look([c * 0.7 for c in wood])]),
    ]
    return node("Cabinet", children=kids)


PIECE_MESHES = {0: "Popcorn", 1: "Gem", 2: "Coin", 3: "Ball"}


def kettle(theme, piece):
    """A popcorn kettle hanging from the roof on a rod, its lid ajar, a heap of the stage's pieces brimming
    over and a dump handle at its side; pot, lid and heap squash with each burst."""
    pot, lid, rod = theme["kettle"], theme["kettle_lid"], [0.8, 0.82, 0.86]
    mesh, colour = PIECE_MESHES[piece["obj"]], piece["mats"][0]
    heap = [node("Heap", [x, 0.3 + h, z], [a, a * 2, a * 3], [2.0, 2.0, 2.0], [look(colour, mesh)])
            for (x, h, z, a) in ((-0.35, 0.02, -0.3, 10), (0.05, 0.08, -0.4, 70), (0.4, 0.02, -0.25, 130),
                                 (-0.15, 0.14, -0.05, 200), (0.25, 0.1, 0.05, 260), (-0.45, 0.04, 0.15, 320),
                                 (0.1, 0.2, -0.2, 40))]
    y = 10.55
    return node("Kettle", [0, y, 0.2], None, None, None, [
        node("Rod", [0, 1.0, 0], None, [0.1, 1.5, 0.1], [look(rod, "Cylinder")]),
        node("Body", [0, 0, 0], None, None, [{"type": "KettleSquash", "_spawner": {"ref": "spawner"}}], [
            node("Pot", [0, -0.1, 0], None, [1.5, 0.55, 1.5], [look(pot, "Cylinder")]),
            node("Band", [0, -0.1, 0], None, [1.56, 0.12, 1.56], [look(theme["kettle_band"], "Cylinder")]),
            node("Bottom", [0, -0.42, 0], None, [1.2, 0.3, 1.2], [look(pot, "Sphere")]),
            node("Rim", [0, 0.2, 0], None, [1.62, 0.06, 1.62], [look(rod, "Cylinder")]),
            node("Inside", [0, 0.24, 0], None, [1.4, 0.04, 1.4],
                 [look([1.0, 0.9, 0.6], "Cylinder", emission=[0.45, 0.3, 0.08])]),
            node("Handle", [-0.98, 0.02, -0.2], [0, 0, 65], [0.07, 0.25, 0.07], [look(rod, "Cylinder")]),
            node("Grip", [-1.22, 0.13, -0.2], None, [0.16, 0.16, 0.16], [look([0.15, 0.12, 0.12], "Sphere")]),
        ] + heap + [
            node("Lid", [0.55, 0.58, 0], [0, 0, -38], None, None, [
                node("Cap", [0, 0, 0], None, [1.45, 0.16, 1.45], [look(lid, "Sphere")]),
                node("Knob", [0, 0.12, 0], None, [0.18, 0.16, 0.18], [look(rod, "Sphere")]),
            ]),
        ]),
    ])


def spawner(power):
    return node("Spawner", [0, 10.95, 0], id="spawner", comps=[{
        "type": "Spawner", "_obj": power["obj"], "Power": power["power"], "Base_Mat": power["mats"],
        "Spawn_Pos": {"ref": "spawn_pos"}, "Waiting_Pool": {"ref": "waiting"}, "Using_Pool": {"ref": "using"}}],
        children=[node("Spawn_Pos", [0, 0, 0], id="spawn_pos"), node("Waiting_Pool", id="waiting"),
                  node("Using_Pool", id="using")])


def hopper_and_door(theme, gap=0.9, y=8.9):
    """The funnel under the kettle and the overflow door at its throat (closed gates, open flaps)."""
    plate, gate, flap = theme["hopper"], theme["gate"], theme["flap"]
    g = gap / 2
    return [
        node("Hopper", children=[
            ramp("Plate_L", (-HALF_W, y + 1.6), (-g - 0.35, y), plate, thick=0.14),
            ramp("Plate_R", (g + 0.35, y), (HALF_W, y + 1.6), plate, thick=0.14),
        ]),
        node("Door", children=[
            ramp("Gate_L", (-g - 0.4, y + 0.02), (-g + 0.02, y - 0.12), gate, thick=0.14, id="gate_l"),
            ramp("Gate_R", (g - 0.02, y - 0.12), (g + 0.4, y + 0.02), gate, thick=0.14, id="gate_r"),
            node("Open_Flaps", id="flaps", active=False, children=[
                ramp("Flap_L", (-g - 0.4, y), (-g - 0.55, y - 0.7), flap, thick=0.1, collide=False),
                ramp("Flap_R", (g + 0.4, y), (g + 0.55, y - 0.7), flap, thick=0.1, collide=False),
            ]),
        ]),
    ]


def goal(theme, y=0.62, mat=None):
    return node("Goal", [0, y, 0], None, [HALF_W * 2 - 0.1, 0.6, DEPTH], [
        look(theme["goal"] + [0.35], transparent=True, emission=[c * 0.25 for c in theme["goal"]]),
        {"type": "BoxCollider", "isTrigger": True},
        {"type": "Goal", "_waiting_Pool": {"ref": "waiting"}, "Base_Mat": mat}], id="goal")


def cover(pos, size, theme, text_color=None):
    """What the object level takes away at Off_Num: a striped hoarding over where the next part goes."""
    w, h = size
    stripes = [node("Stripe", [-w / 2 + (i + 0.5) * w / 6, 0, -0.06], [0, 0, 35], [0.16, h * 1.1, 0.02],
                    [look(theme["cover_stripe"])]) for i in range(6)]
    return node("Cover", [pos[0], pos[1], -0.85], None, None, None,
                [node("Board", [0, 0, 0], None, [w, h, 0.08], [look(theme["cover"])])] + stripes, id="cover")


def lamp(theme):
    return node("Lamp", [HALF_W - 0.1, ROOF_Y + 0.55, -0.9], None, [0.4, 0.4, 0.4],
                [look([1.0, 0.95, 0.7], "Sphere", emission=[0.8, 0.7, 0.3])], id="lamp")


def extras(parts):
    """The five parts the object level reveals, in order; each starts hidden."""
    out = []
    for i, p in enumerate(parts):
        p = dict(p)
        p["name"] = f"Extra_{i}_" + p["name"]
        p["id"] = f"extra_{i}"
        p["active"] = False
        out.append(p)
    return node("Extras", children=out)


def sign_and_ads(old, theme, n):
    kept = {c["name"]: c for c in old["children"] if c["name"] in ("Sign", "stage_ads")}
    sign = kept["Sign"]
    # On the roof's front edge: higher up, the HUD's top bar would hide it.
    sign["position"] = [0, ROOF_Y + 0.25, -1.55]
    board = sign["children"][0]
    board["scale"] = [4.6, 1.0, 0.25]
    board["components"][0]["color"] = r3(theme["sign"])
    ads = kept["stage_ads"]
    ads["position"] = [HALF_W + 1.6, 6.0, 0]
    # An in-game ad placement: a dark face that shows a quiet slot until the in-game ads run, not a bare
    # white box (a stage unlocked in play keeps its board up).
    face = next(c for c in ads["children"] if c["name"] == "Board")
    face["components"] = [look([0.12, 0.1, 0.18]),
                          {"type": "InGameAdBoard", "size": face["scale"][:2], "advertiser": n % 3}]
    return [sign, ads]


# ---- The six machines ---------------------------------------------------------------------------------

THEMES = {
    0: dict(wall_top=[1.0, 0.88, 0.74], wall_bottom=[0.93, 0.62, 0.45], floor=[0.55, 0.34, 0.24],
            wood=[0.72, 0.2, 0.16], trim=[0.98, 0.84, 0.45], back=[0.42, 0.12, 0.1], kettle=[0.86, 0.16, 0.14],
            kettle_band=[0.98, 0.84, 0.45], kettle_lid=[0.86, 0.88, 0.92], hopper=[0.55, 0.2, 0.12],
            gate=[0.2, 0.2, 0.24], flap=[0.3, 0.78, 0.42], goal=[1.0, 0.78, 0.25], cover=[0.25, 0.22, 0.2],
            cover_stripe=[1.0, 0.8, 0.1], sign=[0.72, 0.2, 0.16]),
    1: dict(wall_top=[0.8, 0.9, 1.0], wall_bottom=[0.36, 0.5, 0.78], floor=[0.22, 0.25, 0.38],
            wood=[0.18, 0.24, 0.46], trim=[0.85, 0.88, 0.95], back=[0.08, 0.1, 0.22], kettle=[0.3, 0.36, 0.62],
            kettle_band=[0.95, 0.8, 0.3], kettle_lid=[0.86, 0.88, 0.92], hopper=[0.12, 0.15, 0.32],
            gate=[0.85, 0.3, 0.35], flap=[0.3, 0.78, 0.42], goal=[0.4, 0.85, 1.0], cover=[0.15, 0.15, 0.2],
            cover_stripe=[0.95, 0.8, 0.3], sign=[0.18, 0.24, 0.46]),
    2: dict(wall_top=[0.88, 0.96, 0.82], wall_bottom=[0.42, 0.66, 0.4], floor=[0.24, 0.32, 0.2],
            wood=[0.14, 0.38, 0.24], trim=[1.0, 0.82, 0.3], back=[0.06, 0.2, 0.12], kettle=[0.16, 0.5, 0.3],
            kettle_band=[1.0, 0.82, 0.3], kettle_lid=[0.86, 0.88, 0.92], hopper=[0.1, 0.26, 0.16],
            gate=[0.85, 0.3, 0.25], flap=[0.95, 0.8, 0.3], goal=[1.0, 0.82, 0.3], cover=[0.2, 0.18, 0.14],
            cover_stripe=[1.0, 0.82, 0.3], sign=[0.14, 0.38, 0.24]),
    3: dict(wall_top=[0.96, 0.86, 1.0], wall_bottom=[0.6, 0.42, 0.76], floor=[0.3, 0.22, 0.36],
            wood=[0.4, 0.2, 0.55], trim=[1.0, 0.9, 0.6], back=[0.26, 0.14, 0.38], kettle=[0.55, 0.25, 0.7],
            kettle_band=[1.0, 0.9, 0.6], kettle_lid=[0.86, 0.88, 0.92], hopper=[0.32, 0.5, 0.8],
            gate=[0.2, 0.2, 0.24], flap=[0.3, 0.78, 0.42], goal=[0.5, 0.95, 0.6], cover=[0.25, 0.2, 0.3],
            cover_stripe=[1.0, 0.9, 0.6], sign=[0.4, 0.2, 0.55]),
    4: dict(wall_top=[1.0, 0.95, 0.78], wall_bottom=[0.85, 0.66, 0.3], floor=[0.36, 0.28, 0.2],
            wood=[0.22, 0.22, 0.26], trim=[0.95, 0.72, 0.25], back=[0.1, 0.1, 0.13], kettle=[0.32, 0.32, 0.38],
            kettle_band=[0.95, 0.72, 0.25], kettle_lid=[0.86, 0.88, 0.92], hopper=[0.45, 0.3, 0.15],
            gate=[0.85, 0.3, 0.25], flap=[0.3, 0.78, 0.42], goal=[0.95, 0.72, 0.25], cover=[0.3, 0.28, 0.26],
            cover_stripe=[0.95, 0.72, 0.25], sign=[0.22, 0.22, 0.26]),
    5: dict(wall_top=[0.86, 0.98, 0.96], wall_bottom=[0.36, 0.68, 0.66], floor=[0.36, 0.22, 0.14],
            wood=[0.45, 0.25, 0.12], trim=[1.0, 0.9, 0.75], back=[0.24, 0.13, 0.07], kettle=[0.95, 0.93, 0.9],
            kettle_band=[0.82, 0.45, 0.15], kettle_lid=[0.82, 0.45, 0.15], hopper=[0.12, 0.45, 0.45],
            gate=[0.2, 0.2, 0.24], flap=[0.3, 0.78, 0.42], goal=[1.0, 0.7, 0.35], cover=[0.2, 0.15, 0.1],
            cover_stripe=[1.0, 0.9, 0.75], sign=[0.45, 0.25, 0.12]),
}

PIECES = {
    0: dict(obj=0, power=8, mats=[[1.0, 0.97, 0.86], [1.0, 0.78, 0.12]]),
    1: dict(obj=1, power=6, mats=[[0.2, 0.85, 0.45], [1.0, 0.78, 0.12]]),
    2: dict(obj=2, power=6, mats=[[1.0, 0.76, 0.18], [1.0, 0.5, 0.08]]),
    3: dict(obj=3, power=8, mats=[[0.6, 0.92, 0.2], [1.0, 0.78, 0.12]]),
    4: dict(obj=2, power=6, mats=[[0.9, 0.92, 0.97], [1.0, 0.78, 0.12]]),
    5: dict(obj=0, power=8, mats=[[0.93, 0.62, 0.28], [1.0, 0.78, 0.12]]),
}

# Each dye station has one colour, in three shades so a dyed stream does not look flat; its curtain shows the
# first. Two stations on one stage never share a colour, and none matches the stage's plain piece.
PINK = [[1.0, 0.3, 0.56], [1.0, 0.45, 0.7], [0.9, 0.2, 0.45]]
BLUE = [[0.25, 0.5, 1.0], [0.4, 0.64, 1.0], [0.18, 0.38, 0.88]]
GREEN = [[0.3, 0.85, 0.3], [0.5, 0.95, 0.4], [0.2, 0.7, 0.25]]
PURPLE = [[0.65, 0.32, 0.95], [0.78, 0.5, 1.0], [0.52, 0.22, 0.8]]
ORANGE = [[1.0, 0.52, 0.12], [1.0, 0.65, 0.3], [0.92, 0.4, 0.08]]
TEAL = [[0.1, 0.78, 0.72], [0.3, 0.9, 0.82], [0.05, 0.62, 0.6]]
# The press flattens a coin into a long copper oval.
PRESSED_COPPER = [0.86, 0.5, 0.3]


# Down the upper ramp of the machines that roll left on it; their fans blow along it, in the middle of the
# screen, since the HUD's order panel and ad board cover the machine's lower left.
DOWN_R1 = math.degrees(math.atan2(3.8 - 5.9, -3.4 - 4.6)) + 360


def flight_marks(x, y, deg, seconds, colour):
    """Faint dots along the arc a piece thrown at 10 units a second from (x, y) flies, on the back wall, so
    the empty middle reads as the catapult's flight path."""
    vx, vy = 10 * math.cos(math.radians(deg)), 10 * math.sin(math.radians(deg))
    dots = []
    for k in range(1, int(seconds / 0.07) + 1):
        t = k * 0.07
        dots.append(node("Dot", [x + vx * t, y + vy * t - 4.905 * t * t, 0.9], None, [0.2, 0.2, 0.04],
                         [look(colour, "Sphere", emission=[c * 0.6 for c in colour], lit=False)]))
    return node("Flight", children=dots)


def basket(product, x0, x1, floor_y, theme, mat, wall_color, lip_colour):
    """A goal raised on one side: a tray whose glowing volume takes what lands in it, with a rim on its open
    side and a lip in its product's colour."""
    w, cx = x1 - x0, (x0 + x1) / 2
    return [
        node(f"Goal_{product}", [cx, floor_y + 0.38, 0], None, [w - 0.1, 0.6, DEPTH], [
            look(theme["goal"] + [0.35], transparent=True, emission=[c * 0.25 for c in theme["goal"]]),
            {"type": "BoxCollider", "isTrigger": True},
            {"type": "Goal", "_waiting_Pool": {"ref": "waiting"}, "Base_Mat": mat}]),
        box(f"Tray_{product}", [cx, floor_y, 0], [w, 0.14, DEPTH], wall_color),
        wall(f"Rim_{product}", x0 - 0.06, floor_y, floor_y + 0.9, wall_color),
        node(f"Lip_{product}", [cx, floor_y + 0.45, -1.0], None, [w - 0.3, 0.12, 0.06],
             [look(lip_colour, emission=[c * 0.3 for c in lip_colour])]),
    ]


def chute(name, a, b, color, rail, **kw):
    """A plank with a thin rail along its front edge, so that a long run reads as a coin chute."""
    (x1, y1), (x2, y2) = a, b
    length = math.hypot(x2 - x1, y2 - y1)
    angle = math.degrees(math.atan2(y2 - y1, x2 - x1))
    return node(name, children=[
        ramp("Plank", a, b, color),
        node("Rail", [(x1 + x2) / 2, (y1 + y2) / 2 + 0.14, -DEPTH / 2 + 0.04], [0, 0, angle],
             [length, 0.07, 0.06], [look(rail)]),
    ], **kw)


def machine_0(t, mat):
    """Popcorn works, a tower: the popcorn zigzags down three short planks between two tall walls in the
    middle, lands on a seesaw that tips it right through the pink arch to the bin by the right wall, or left
    onto the long run over the paddle wheel to a second seesaw, which drops it through the blue arch on the
    left or into the plain bin in the middle."""
    # Mustard and red planks stand out from the deep red back; the cream popcorn from both.
    red, brown, cream, wheel_c = [0.86, 0.2, 0.16], [0.85, 0.55, 0.12], [0.98, 0.84, 0.45], [0.2, 0.55, 0.85]
    # Inside the tower each plank ends some 0.65 short of the wall ahead, so its pieces drop down that gap.
    t1 = ((-1.0, 8.35), (1.35, 7.75))
    t2 = ((1.99, 7.25), (-1.3, 6.4))
    t3 = ((-1.99, 5.85), (1.3, 5.0))
    pink = ((2.25, 3.75), (3.9, 3.15))
    run = ((1.2, 3.65), (-0.6, 3.05))
    plain = ((-0.15, 1.9), (1.9, 1.4))
    core = [
        wall("Tower_L", -2.07, 4.75, 8.6, cream, thick=0.14),
        wall("Tower_R", 2.07, 4.75, 8.6, cream, thick=0.14),
        ramp("Tower_1", *t1, brown),
        ramp("Tower_2", *t2, red),
        ramp("Tower_3", *t3, brown),
        rocker("Seesaw_0", [1.65, 4.3, 0], 1.6, 22, 1.0, red, cream),
        ramp("Ramp_Pink", *pink, brown),
        dye("Dye_Pink", [3.05, on(pink, 3.05) + 0.6, 0], (1.0, 1.05), 1, PINK, cream),
        ramp("Long_Run", *run, red),
        wall("Stop", -1.35, 2.95, 3.85, cream),
        rocker("Seesaw_1", [-1.0, 2.45, 0], 1.4, 22, 0.8, red, cream),
        # Wide enough to take every piece that slides off the tipped plank's end, so the blue bin gets no
        # plain ones.
        dye("Dye_Blue", [-2.2, 1.55, 0], (1.2, 1.1), 2, BLUE, cream),
        ramp("Plain_Run", *plain, brown),
        wheel("Wheel_0", [0.75, on(plain, 0.75) + 0.85, 0], 0.45, 9, wheel_c, cream),
    ]
    dx, dy = t2[1][0] - t2[0][0], t2[1][1] - t2[0][1]
    extra = [
        bumper("Bumper", [0.0, on(t3, 0.0) + 0.75, 0], (0.9, 0.14), wheel_c, 0.35, 0.6),
        fan("Fan", [1.3, on(t2, 1.3) + 0.5, 0], math.degrees(math.atan2(dy, dx)), 0.2, (1.8, 0.8),
            [0.95, 0.8, 0.3], [0.25, 0.25, 0.3]),
        # Across the whole drop by the wall, so every pink piece passes it.
        dye("Dye_Pink_2", [3.85, 2.0, 0], (1.3, 1.1), 1, PINK[1:] + PINK[:1], cream),
        wheel("Spinner", [-0.9, on(t2, -0.9) + 0.85, 0], 0.4, 10, [0.95, 0.7, 0.2], cream, reverse=True),
        turntable(0, [0.98, 0.84, 0.45]),
    ]
    goals = bins(t, [(-4.6, -1.4, "blue"), (-1.4, 2.9, "plain"), (2.9, 4.6, "pink")], mat,
                 [(-1.4, 1.5), (2.9, 2.7)], cream)
    return core, extra, cover([3.85, 2.0], (1.5, 1.4), t), goals


def mirror(pts):
    return tuple((-x, y) for x, y in pts)


def funnel(name, left, right, gap, y, drop, color, **kw):
    """Two plates that gather a spread stream and let it out at one point, between x = left and right."""
    mid = (left + right) / 2
    return node(name, children=[
        ramp("Plate_L", (left, y), (mid - gap / 2, y - drop), color, thick=0.14),
        ramp("Plate_R", (mid + gap / 2, y - drop), (right, y), color, thick=0.14),
    ], **kw)


def machine_1(t, mat):
    """Gem works, a catapult: a seesaw under the throat tips the gems right, down a tall drop to the plain bin,
    or left onto a second seesaw that sends them through the pink arch to the bottom, or down the left wall
    through the blue one into a catapult, which throws them in an arc across the machine into the basket on
    the right wall. The middle stays open for their flight."""
    # Royal blue and steel planks: navy ones were lost against the navy back.
    navy, steel, gold, cyan = [0.28, 0.4, 0.85], [0.5, 0.58, 0.82], [0.95, 0.8, 0.3], [0.3, 0.8, 1.0]
    l1 = ((-1.1, 7.2), (-2.4, 6.75))
    r1 = ((1.1, 7.2), (2.3, 6.75))
    cup = ((-4.6, 4.3), (-3.25, 3.8))
    pink = ((-1.95, 5.45), (0.3, 4.75))
    core = [
        scatter("Scatter", [0, 8.45, 0], [1.0, 0.5], 0.2, 0.5),
        rocker("Seesaw_0", [0, 7.95, 0], 2.0, 22, 0.9, navy, gold),
        ramp("Ramp_R1", *r1, steel),
        # The plain gems fall from here the height of the machine, beside the basket.
        wall("Stop_R", 3.0, 6.35, 7.3, gold),
        ramp("Ramp_L1", *l1, steel),
        wall("Stop_L", -3.1, 6.45, 7.35, gold),
        rocker("Seesaw_1", [-2.75, 6.0, 0], 1.4, 22, 0.8, navy, gold),
        dye("Dye_Blue", [-4.0, 5.0, 0], (1.1, 1.0), 2, BLUE, gold),
        ramp("Ramp_Cup", *cup, navy),
        # A quarter of the stream only: a catapult under more piles its carried gems into each other.
        thrower("Catapult", [-2.75, 3.25, 0], 25, gold, [0, 1.2, 0.8], carry=0.2),
        ramp("Ramp_Pink", *pink, navy),
        dye("Dye_Pink", [-0.9, on(pink, -0.9) + 0.62, 0], (1.1, 1.1), 1, PINK, gold),
        # What the player reads as the catapult: a stand under the cup and its arm along the throw.
        node("Catapult_Stand", [-2.75, 2.55, 0], None, [0.18, 0.6, 0.18], [look(steel, "Cylinder")]),
        node("Catapult_Arm", [-2.3, 3.55, -0.75], [0, 0, 25], [1.1, 0.09, 0.09], [look(gold)]),
        flight_marks(-2.35, 3.9, 25, 0.7, BLUE[1]),
    ]
    extra = [
        mesh_changer("Polisher", [0.0, on(pink, 0.0) + 0.7, 0], (0.9, 1.2), "Ball", gold, [0.6, 0.9, 1.0]),
        bumper("Bumper", [-1.8, on(l1, -1.8) + 0.75, 0], (0.7, 0.14), [0.85, 0.3, 0.35], 0.35, 0.55),
        wheel("Spinner", [2.0, 1.9, 0], 0.4, 10, cyan, gold),
        fan("Fan", [1.7, on(r1, 1.7) + 0.5, 0], math.degrees(math.atan2(-0.45, 1.2)), 0.15, (1.0, 0.8), gold,
            [0.25, 0.25, 0.3]),
        turntable(1, gold),
    ]
    goals = bins(t, [(-4.6, 1.2, "pink"), (1.2, 4.6, "plain")], mat, [(1.2, 1.8)], gold)
    goals["children"] += basket("blue", 3.15, 4.55, 2.3, t, mat, gold, BLUE[0])
    return core, extra, cover([2.0, 1.9], (1.2, 1.2), t), goals


def machine_2(t, mat):
    """Gold coin works, a switchback: a seesaw under the throat pours the coins right, down the pink tube by the
    right wall, or left onto a second seesaw, which drops them down the blue tube by the left wall or onto a
    switchback of three long belts that zigzag across the whole cabinet to the plain bin; in front of the glass
    a cannon shoots balloons."""
    red, crimson, cream, gold = [0.9, 0.35, 0.3], [0.72, 0.16, 0.2], [0.96, 0.95, 0.9], [1.0, 0.82, 0.3]
    # Each tube is walled off from the switchback up to just under where its stream falls in.
    tube = 3.45
    left = ((-0.7, 7.5), (-2.65, 7.15))
    right = ((0.7, 7.5), (3.8, 6.95))
    # Each belt ends some 0.7 short of the tube's wall ahead, so its coins drop down that gap onto the next.
    b1 = ((-3.35, 5.45), (2.7, 4.4))
    b2 = ((3.35, 3.9), (-2.7, 2.85))
    b3 = ((-3.35, 2.35), (2.1, 1.45))
    core = [
        rocker("Seesaw_0", [0, 8.1, 0], 2.0, 20, 0.9, cream, red),
        chute("Chute_R", *right, red, gold),
        dye("Dye_Pink", [tube + 0.58, 4.9, 0], (1.05, 1.0), 1, PINK, gold),
        chute("Chute_L", *left, red, gold),
        wall("Stop", -3.4, 6.75, 7.65, gold),
        rocker("Seesaw_1", [-3.2, 6.15, 0], 1.5, 22, 0.8, cream, red),
        dye("Dye_Blue", [-tube - 0.58, 4.6, 0], (1.05, 1.0), 2, BLUE, gold),
        # The tubes' back walls in a deep shade of their dye, so each reads as the pink or the blue tube and its
        # bright dyed coins stand out from it.
        node("Tube_Pink", [tube + 0.58, 3.35, 0.9], None, [1.05, 6.1, 0.04], [look([c * 0.45 for c in PINK[0]])]),
        node("Tube_Blue", [-tube - 0.58, 2.95, 0.9], None, [1.05, 5.3, 0.04], [look([c * 0.45 for c in BLUE[0]])]),
        belt("Belt_1", *b1, 0.02, crimson, cream),
        belt("Belt_2", *b2, 0.02, crimson, cream),
        belt("Belt_3", *b3, 0.02, crimson, cream),
        node("Gallery", children=[
            cannon("Cannon", [3.6, 1.35, -2.5], 2, [0.25, 0.25, 0.3], red),
            node("Cannon_Post", [3.6, 0.35, -2.5], None, [0.2, 1.6, 0.2], [look([0.3, 0.3, 0.35], "Cylinder")]),
            # Up in the open space over the first belt, along the cannon's aim, where they hide no belt.
            node("Balloons", [1.0, 5.4, -2.5], None, None, [{"type": "TweenMove", "_state": 0, "Move_y": 0.5,
                                                               "Move_time": 1.4, "_ease": 6}], [
                balloon("Balloon_R", [0, 0, 0], [1.0, 0.3, 0.4]),
                balloon("Balloon_B", [0.9, 0.7, 0], [0.3, 0.55, 1.0]),
                balloon("Balloon_G", [-0.7, 1.2, 0], [0.4, 0.9, 0.35]),
            ]),
        ]),
    ]
    d2 = math.degrees(math.atan2(b2[1][1] - b2[0][1], b2[1][0] - b2[0][0]))
    extra = [
        bumper("Bumper", [0.0, on(b1, 0.0) + 0.75, 0], (0.9, 0.14), red, 0.4, 0.55),
        fan("Fan", [1.8, on(b2, 1.8) + 0.5, 0], d2, 0.15, (1.8, 0.8), gold, [0.25, 0.25, 0.3]),
        mesh_changer("Minter", [-0.6, on(b3, -0.6) + 0.68, 0], (1.0, 1.2), "Gem", gold, [1.0, 0.85, 0.3]),
        wheel("Spinner", [-1.2, on(b2, -1.2) + 0.85, 0], 0.4, 10, gold, crimson, reverse=True),
        turntable(2, gold),
    ]
    goals = bins(t, [(-4.6, -tube, "blue"), (-tube, tube, "plain"), (tube, 4.6, "pink")], mat,
                 [(-tube, 5.6), (tube, 6.4)], gold)
    return core, extra, cover([-0.6, on(b3, -0.6) + 0.68], (1.4, 1.4), t), goals


def windmill(name, center, radius, speed, color, hub, reverse=False, **kw):
    """One long blade turning about its hub: whichever end is down takes the stream that falls on it, so it
    shares the stream between its two sides as it turns."""
    return wheel(name, center, radius, speed, color, hub, reverse=reverse, paddles=1, **kw)


def peg(name, pos, radius, color, bounce=0.3, friction=0.0, **kw):
    """A round post across the cabinet's depth that pieces glance off."""
    return node(name, pos, None, None, [{"type": "CylinderCollider", "radius": radius, "height": DEPTH,
                                         "direction": 2, "friction": friction, "bounciness": bounce}],
                [node("Post", [0, 0, 0], [90, 0, 0], [2 * radius, DEPTH / 2, 2 * radius], [look(color, "Cylinder")]),
                 node("Cap", [0, 0, -DEPTH / 2], [90, 0, 0], [2 * radius + 0.08, 0.03, 2 * radius + 0.08],
                      [look([1.0, 0.97, 0.9], "Cylinder")])], **kw)


def peg_field(name, top, rows, dx, dy, half_width, colors, radius=0.13, bounce=0.3, friction=0.0):
    """Rows of posts under the throat, every other row half a step aside, so that each post a piece meets
    sends it left or right and the stream spreads as it falls; the rows are as wide as the field, so the
    pieces walk through it rather than run down its edges."""
    kids = []
    for r in range(rows):
        off = 0.0 if r % 2 == 0 else dx / 2
        n = int((half_width - off) / dx)
        xs = [off + k * dx for k in range(-n - (1 if off else 0), n + 1)]
        for k, x in enumerate(x for x in xs if abs(x) <= half_width + 1e-6):
            kids.append(peg(f"Peg_{r}_{k}", [x, top - r * dy, 0], radius, colors[(r + k) % len(colors)], bounce,
                            friction))
    return node(name, children=kids)


def shelf(name, a, b, speed, color, stripe, rail, **kw):
    """A belt with a rail along its front edge, so a rack of them reads as factory shelving."""
    (x1, y1), (x2, y2) = a, b
    angle = math.degrees(math.atan2(y2 - y1, x2 - x1))
    length = math.hypot(x2 - x1, y2 - y1)
    kids = [belt("Belt", a, b, speed, color, stripe),
            node("Rail", [(x1 + x2) / 2, (y1 + y2) / 2 - 0.14, -DEPTH / 2 - 0.02], [0, 0, angle],
                 [length, 0.1, 0.04], [look(rail)])]
    return node(name, children=kids, **kw)


def catapult(name, pos, throw_to_deg, color, arm, width=0.9, **kw):
    """A cup whose whole inside throws: a piece that falls in anywhere is carried to the middle of the cup and
    thrown at 10 units a second toward throw_to_deg, so every throw follows the same arc."""
    d = math.radians(throw_to_deg)
    rot = along((0, 0), (math.cos(d), math.sin(d)))
    # The volume is turned with the throw; its sides are chosen so that it fills the cup whichever way it
    # points (a steep throw turns its length upright). Cup and volume take the cabinet's whole depth.
    steep = abs(math.sin(d)) > abs(math.cos(d))
    size = [DEPTH + 0.1, width, 0.5] if steep else [DEPTH + 0.1, 0.5, width]
    # A piece that falls back into the cup after its throw is inside the volume already and would never be
    # thrown again: the floor slopes away from the throw to a gap under the near wall, so it rolls out.
    back = -1 if math.cos(d) >= 0 else 1
    fl = math.degrees(math.atan2(0.25, width)) * -back
    return node(name, pos, None, None, None, [
        node("Cup", [0, -0.32, 0], [0, 0, fl], [width + 0.1, 0.08, DEPTH], [look(color), solid(0.0)]),
        node("Cup_Out", [back * (width / 2 + 0.02), 0.1, 0], None, [0.08, 0.3, DEPTH], [look(color), solid(0.0)]),
        # A taller side toward the throw stops what slides in too fast; the throw rises clear of it.
        node("Cup_Back", [-back * (width / 2 + 0.02), 0.15, 0], None, [0.08, 0.85, DEPTH],
             [look(color), solid(0.0)]),
        # The arm and its spring only show what throws; the cup's volume does the throwing.
        node("Arm", [0, -0.75, -0.5], [0, 0, throw_to_deg - 90], [0.16, 0.9, 0.16], [look(arm, "Cylinder")]),
        node("Spring", [0, -0.8, 0.5], None, [0.35, 0.35, 0.35], [look(arm, "Sphere")]),
        node("Thrower", [0, 0, 0], rot, size, [trigger(), {"type": "TweenMove", "_state": 2, "Move_time": 0.3}],
             [node("Hand", [0, 0, 0])]),
    ], **kw)


def arc_at(start, throw_to_deg, y):
    """Where a piece thrown at 10 units a second from start comes down through height y."""
    d = math.radians(throw_to_deg)
    vx, vy = 10 * math.cos(d), 10 * math.sin(d)
    t = (vy + math.sqrt(vy * vy + 2 * 9.81 * (start[1] - y))) / 9.81
    return start[0] + vx * t


def bin_on(theme, name, span, y, mat, product, rim, parts=1, **kw):
    """A tub with a rim in its product's colour, at any height, holding one goal or several side by side:
    each goal hands the store a piece on its own clock, so a road whose pieces come in bursts fills its box
    faster through more of them."""
    x0, x1 = span
    w = x1 - x0
    cx = (x0 + x1) / 2
    step = w / parts
    kids = [node(f"Goal_{product}", [x0 + (i + 0.5) * step, y, 0], None, [step - 0.1, 0.6, DEPTH], [
        look(theme["goal"] + [0.35], transparent=True, emission=[c * 0.25 for c in theme["goal"]]),
        {"type": "BoxCollider", "isTrigger": True},
        {"type": "Goal", "_waiting_Pool": {"ref": "waiting"}, "Base_Mat": mat}]) for i in range(parts)]
    kids += [wall(f"Divider_{i}", x0 + i * step, y - 0.36, y + 0.3, rim, thick=0.08) for i in range(1, parts)]
    kids += [
        node("Rim", [cx, y + 0.36, -1.0], None, [w - 0.2, 0.12, 0.06], [look(rim, emission=[c * 0.3 for c in rim])]),
        box("Side_L", [x0 - 0.04, y - 0.05, 0], [0.08, 0.8, DEPTH], rim),
        box("Side_R", [x1 + 0.04, y - 0.05, 0], [0.08, 0.8, DEPTH], rim),
        box("Floor", [cx, y - 0.4, 0], [w + 0.16, 0.08, DEPTH], rim),
    ]
    return node(name, children=kids, **kw)


def machine_3(t, mat):
    """Ball works, a pinball field: the balls fall from the throat through a triangle of posts that spreads
    them; those that come out on the left roll through the pink curtain, those on the right through the blue
    one, and the middle ones fall straight into the plain bin; a snake hops in its garden."""
    purple, cream, orange, blue = [0.45, 0.22, 0.62], [1.0, 0.9, 0.6], [1.0, 0.6, 0.2], [0.25, 0.45, 0.85]
    # Posts in bright orange and cream, which the green balls and the purple back both stand out from.
    field = peg_field("Field", 7.95, 6, 0.7, 0.6, 3.1, [orange, cream], bounce=0.0, friction=0.0)
    core = [
        scatter("Scatter", [0, 8.45, 0], [1.0, 0.5], 0.3, 0.6),
        field,
        dye("Dye_Pink", [-3.3, 3.6, 0], (2.4, 1.2), 1, PINK, cream),
        dye("Dye_Blue", [3.3, 3.6, 0], (2.4, 1.2), 2, BLUE, cream),
        snake_garden("Garden", [2.9, 1.05, -2.3], [0.45, 0.75, 0.35], [0.95, 0.9, 0.75], [0.95, 0.3, 0.25]),
    ]
    extra = [
        # Round bumpers beside the field's lower rows kick the balls that fly wide back toward the posts.
        node("Bumpers", children=[peg("Bumper_L", [-3.6, 5.5, 0], 0.32, PINK[0], 0.9),
                                  peg("Bumper_R", [3.6, 5.5, 0], 0.32, BLUE[0], 0.9)]),
        fan("Fan", [3.3, 2.6, 0], -90, 0.15, (1.0, 2.0), orange, [0.95, 0.95, 0.95]),
        dye("Dye_Pink_2", [-3.3, 1.55, 0], (2.1, 0.7), 1, PINK[1:] + PINK[:1], cream),
        wheel("Spinner", [0, 2.2, 0], 0.4, 10, [0.4, 0.9, 0.5], cream),
        turntable(3, cream),
    ]
    goals = bins(t, [(-4.6, -2.0, "pink"), (-2.0, 2.0, "plain"), (2.0, 4.6, "blue")], mat,
                 [(-2.0, 4.6), (2.0, 4.6)], blue)
    return core, extra, cover([-3.3, 1.55], (2.3, 1.0), t), goals


def machine_4(t, mat):
    """Silver coin works, a rack of belts: coins ride the top belt right to a seesaw by the wall that drops
    them down the wall through the pink curtain, or onto the long middle belt, where the press in the middle
    of the machine stamps them into copper ovals, to a seesaw on the left that drops them down the left wall
    plain, or onto the bottom belt through the blue curtain."""
    red, amber, gold, dark = [0.7, 0.18, 0.15], [0.95, 0.55, 0.12], [0.95, 0.72, 0.25], [0.16, 0.16, 0.2]
    s1 = ((-2.3, 7.75), (2.6, 7.45))
    s2 = ((2.75, 5.4), (-2.35, 5.07))
    s3 = ((-2.45, 3.0), (2.2, 2.72))
    core = [
        # Uprights behind the belts hold the rack together; they stand at the back, out of the coins' way.
        node("Rack", children=[node(f"Upright_{i}", [x, 5.0, 0.9], None, [0.16, 5.6, 0.1], [look(amber)])
                               for i, x in enumerate((-2.2, 2.55))]),
        shelf("Shelf_Top", *s1, 0.03, red, gold, dark),
        wall("Stop_0", 3.3, 7.0, 7.9, gold),
        rocker("Seesaw_0", [3.0, 6.55, 0], 1.6, 22, 1.1, amber, dark),
        dye("Dye_Pink", [4.17, 3.4, 0], (0.8, 1.2), 1, PINK, gold),
        shelf("Shelf_Mid", *s2, 0.03, red, gold, dark),
        # The press stands over the middle belt in the middle of the machine, where nothing of the HUD hides it.
        press("Press", (0.1, on(s2, 0.1)), 1.2, 0.45, "Coin_Pressed", PRESSED_COPPER, [0.55, 0.55, 0.6], gold),
        wall("Stop_1", -3.05, 4.6, 5.45, gold),
        rocker("Seesaw_1", [-3.0, 4.2, 0], 1.6, 22, 0.9, amber, dark),
        shelf("Shelf_Low", *s3, 0.03, red, gold, dark),
        dye("Dye_Blue", [-0.4, on(s3, -0.4) + 0.6, 0], (1.2, 1.05), 2, BLUE, gold),
    ]
    extra = [
        bumper("Lift", [1.0, on(s3, 1.0) + 0.75, 0], (0.9, 0.14), gold, 0.4, 0.6),
        fan("Fan", [0.2, on(s1, 0.2) + 0.5, 0], -4, 0.15, (1.8, 0.8), gold, [0.25, 0.25, 0.3]),
        mesh_changer("Roller", [4.17, 5.0, 0], (0.8, 1.0), "Ball", gold, [0.8, 0.85, 1.0]),
        wheel("Spinner", [-1.9, on(s2, -1.9) + 0.85, 0], 0.4, 10, [0.95, 0.55, 0.12], gold, reverse=True),
        turntable(4, gold),
    ]
    goals = bins(t, [(-4.6, -2.2, "plain"), (-2.2, 3.55, "blue"), (3.55, 4.6, "pink")], mat,
                 [(-2.2, 2.3), (3.55, 2.6)], gold)
    return core, extra, cover([4.17, 5.0], (1.0, 1.3), t), goals


def machine_5(t, mat):
    """Caramel works, a catapult: a turning blade over a ridge shares the popcorn between the left road, which
    drops it down the left wall into a catapult that throws it high across the machine into a basket, and the
    right road, where a seesaw drops it down the right wall through the blue curtain, or through the pink one
    and down past the posts into the pink bin."""
    brown, teal, cream, orange = [0.06, 0.36, 0.4], [0.14, 0.6, 0.58], [1.0, 0.9, 0.75], [0.95, 0.45, 0.2]
    # The two roads meet in a ridge under the blade, so nothing falls between them.
    l1 = ((-0.75, 7.15), (-3.85, 6.55))
    r1 = ((-0.85, 7.15), (2.6, 6.75))
    feed = ((-4.6, 2.3), (-3.2, 1.95))
    spill = ((-2.1, 1.3), (1.75, 0.95))
    cup, throw = (-2.7, 1.45), 80
    hoop_y = 2.4
    land = arc_at(cup, throw, hoop_y + 0.3)
    core = [
        scatter("Scatter", [0, 8.45, 0], [1.0, 0.5], 0.2, 0.5),
        windmill("Windmill", [0, 8.0, 0], 0.7, 8, orange, cream),
        ramp("Ramp_L", *l1, teal),
        ramp("Feed", *feed, teal),
        catapult("Catapult", [cup[0], cup[1], 0], throw, orange, cream),
        # Whatever the cup or the basket lets fall slides into the pink bin; its pieces count by their colour.
        ramp("Spill", *spill, brown),
        ramp("Ramp_R", *r1, teal),
        wall("Stop", 3.3, 6.25, 7.05, cream),
        rocker("Seesaw", [3.0, 5.8, 0], 1.6, 22, 1.0, brown, cream),
        dye("Dye_Blue", [4.17, 4.3, 0], (0.8, 1.1), 2, BLUE, cream),
        dye("Dye_Pink", [2.2, 4.95, 0], (1.5, 0.8), 1, PINK, cream),
        # Posts in the pink drop, so the popcorn there bounces down instead of falling straight.
        node("Posts", children=[peg(f"Post_{i}", [x, y, 0], 0.13, cream) for i, (x, y) in
                                enumerate(((2.0, 4.1), (2.75, 3.5), (1.95, 2.9), (2.8, 2.3)))]),
    ]
    extra = [
        bumper("Bumper", [-3.0, on(l1, -3.0) + 0.8, 0], (0.9, 0.14), orange, 0.4, 0.55),
        fan("Fan", [1.2, on(r1, 1.2) + 0.5, 0], -12, 0.15, (1.4, 0.8), orange, [0.95, 0.95, 0.95]),
        dye("Dye_Blue_2", [4.17, 2.6, 0], (0.8, 1.0), 2, BLUE[1:] + BLUE[:1], cream),
        wheel("Spinner", [-1.6, on(l1, -1.6) + 0.85, 0], 0.4, 10, [0.95, 0.8, 0.4], cream),
        turntable(5, cream),
    ]
    goals = node("Goals", children=[
        # What rolls out of the catapult's cup drops into the corner under it.
        bin_on(t, "Corner", (-4.6, -2.2), 0.62, mat, "plain", [1.0, 0.97, 0.88]),
        bin_on(t, "Basket", (land - 0.8, land + 0.8), hoop_y, mat, "plain", [1.0, 0.97, 0.88]),
        node("Basket_Stand", [land, (hoop_y - 0.45 + on(spill, land)) / 2, 0.3], None,
             [0.14, (hoop_y - 0.45 - on(spill, land)) / 2, 0.14], [look(cream, "Cylinder")]),
        bin_on(t, "Bin_Pink", (1.82, 3.5), 0.62, mat, "pink", PINK[0]),
        bin_on(t, "Bin_Blue", (3.62, 4.6), 0.62, mat, "blue", BLUE[0]),
    ])
    return core, extra, cover([4.17, 2.6], (1.0, 1.2), t), goals


MACHINES = {0: machine_0, 1: machine_1, 2: machine_2, 3: machine_3, 4: machine_4, 5: machine_5}


def build(n):
    path = STAGE_DIR / f"Stage_{n}.json"
    text = path.read_text(encoding="utf-8")
    old = json.loads(text)
    theme = THEMES[n]
    built = MACHINES[n](theme, PIECES[n]["mats"][0])
    core, extra, hoarding = built[:3]
    goals = built[3] if len(built) > 3 else goal(theme, mat=PIECES[n]["mats"][0])
    children = [room(theme), spawner(PIECES[n]), kettle(theme, PIECES[n]), cabinet(theme)] + hopper_and_door(theme) + [
        node("Machine", children=core), extras(extra), hoarding, lamp(theme), goals] + sign_and_ads(old, theme, n)
    # The StageManager block stays as the file has it, byte for byte; only the children are rebuilt.
    head = text[: text.index('  "children": [')]
    body = ",\n".join(dump(c, 2) for c in children)
    path.write_text(head + '  "children": [\n' + body + "\n  ]\n}\n", encoding="utf-8")


def dump(n, indent):
    """One object a few lines: its own keys, then one line per component, then its children."""
    pad = " " * (indent * 2)
    inner = " " * (indent * 2 + 2)
    own = {k: v for k, v in n.items() if k not in ("components", "children")}
    lines = [pad + "{" + json.dumps(own, ensure_ascii=False)[1:-1]]
    if "components" in n:
        comps = ",\n".join(inner + "  " + json.dumps(c, ensure_ascii=False) for c in n["components"])
        lines[-1] += ","
        lines.append(inner + '"components": [\n' + comps + "\n" + inner + "]")
    if "children" in n:
        lines[-1] += ","
        kids = ",\n".join(dump(c, indent + 2) for c in n["children"])
        lines.append(inner + '"children": [\n' + kids + "\n" + inner + "]")
    return "\n".join(lines) + "\n" + pad + "}"


if __name__ == "__main__":
    for n in [int(a) for a in sys.argv[1:]] or sorted(MACHINES):
        build(n)
        print(f"Stage_{n}.json written")
