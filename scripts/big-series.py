#!/usr/bin/python3
"""Writes race pages far larger than any race has, to see how a run grows
with them: many registered players, or a players block stuffed with bare
player openings (an entry's opening and nothing of the entry), which no
saved page has but a page made to hurt the program can.

usage: scripts/big-series.py DIR [--races N] [--players P] [--distinct]
                             [--host NICK] [--openings K] [--seed S]

Writes DIR/1.html ... DIR/N.html, streamed, in the markup of the saved
result pages (tests/support/PageGenerator.cpp writes the same entries).
  --races N      race pages (default 1)
  --players P    registered players per page (default 10), every one with its
                 own nick and profile ID; speeds and places at random
  --distinct     every page has players of its own (N * P players in the
                 series); without it the same P players drive every race
  --host NICK    a host account that drives every race, e.g. "Формула-2"
  --openings K   K bare openings "<div class="player lane0">", one a line,
                 before the players of each page (26 bytes each)
  --seed S       random seed (default 1)

Examples:
  scripts/big-series.py /tmp/hostile --players 10 --host Формула-2 --openings 7700000
  scripts/big-series.py /tmp/million --players 1000000 --host Формула-2
"""

import argparse
import os
import random
import sys

RANKS = ["Новичок", "Любитель", "Таксист", "Профи", "Гонщик", "Маньяк", "Супермен", "Кибергонщик",
         "Экстракибер"]

HEAD = ("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Заезд #{race} — результаты</title>\n</head>\n<body>\n<div id=\"content\">\n"
        "<div class=\"game-info\"><div class=\"gametype\">Результаты заезда</div>"
        "<div class=\"textinfo\"><div class=\"author\">Автор {race}</div><div class=\"title\">"
        "<a href=\"/vocs/{race}/?from-partner=rallytype\">Текст {race}</a></div></div>"
        "<div class=\"textlen\">500 знаков</div></div>\n<div id=\"players\" class=\"players\">")
TAIL = ("</div>\n<div class=\"chat\"><div class=\"chat-title\">Чат заезда</div></div>\n</div>\n"
        "</body>\n</html>\n")
OPENING = "<div class=\"player lane0\">\n"


def nick_of(number):
    # Latin and Cyrillic nicks, so that the selection's collation has both.
    return ("racer_%d" if number % 2 else "Гонщик_%d") % number


def entry(lane, player_id, nick, rank, place, speed, errors, record):
    pct = "%d,%d" % (errors * 100 // 500, errors * 10 % 10)
    return (
        f"\n<div class=\"player lane{lane}\" id=\"pl{lane}\">\n"
        "<div class=\"info\"><table class=\"result\"><tbody><tr><td class=\"place\">"
        f"<ins class=\"place\">{place} место</ins>"
        "</td><td class=\"rec\"><span data-show=\"res.newrecord !== undefined\" class=\""
        f"{'' if record else 'hidden'}\">рекорд!</span></td><td class=\"stats\"><div class=\"stats\">"
        f"<div><span class=\"bitmore\"><span class=\"bitmore\">01:{lane % 60:02d}</span></span></div>"
        f"<div><span class=\"bitmore\"><span class=\"bitmore\">{speed}</span></span> зн/мин</div>"
        f"<div><span class=\"bitmore\"><span class=\"bitmore\">{errors}</span></span> ошибок"
        f" (<span class=\"bitmore\"><span class=\"bitmore\">{pct}</span></span>%)</div></div></td>\n"
        f"<td class=\"name\"><div class=\"rang{rank}\" title=\"{RANKS[rank - 1]}\"></div>"
        f"<div class=\"nick\"><a class=\"profile\" href=\"/profile/{player_id}/\""
        f" onmouseover=\"showProfilePopup({player_id}, this);\" onmouseout=\"hideProfilePopup({player_id});\">"
        f"{nick}</a></div></td></tr></tbody></table></div>\n"
        f"<div class=\"car\"><img src=\"/img/cars/car{1 + lane * 7 % 40}.gif\"></div></div>")


def write_page(path, race, players, openings, rng):
    """players: (id, nick) pairs in page order."""
    speeds = [rng.randint(100, 900) for _ in players]
    order = sorted(range(len(players)), key=lambda i: -speeds[i])
    place = [0] * len(players)
    for p, i in enumerate(order):
        place[i] = p + 1
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(HEAD.format(race=race))
        # The openings come first: the block ends at the last player's car.
        if openings:
            out.write("\n")
            block = OPENING * 100000
            for _ in range(openings // 100000):
                out.write(block)
            out.write(OPENING * (openings % 100000))
        chunk = []
        for i, (player_id, nick) in enumerate(players):
            chunk.append(entry(i + 1, player_id, nick, 1 + player_id % 9, place[i], speeds[i], rng.randint(0, 9),
                               rng.random() < 0.1))
            if len(chunk) == 10000:
                out.write("".join(chunk))
                chunk = []
        out.write("".join(chunk))
        out.write(TAIL)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     epilog=__doc__.split("\n\n", 2)[2],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("dir")
    parser.add_argument("--races", type=int, default=1)
    parser.add_argument("--players", type=int, default=10)
    parser.add_argument("--distinct", action="store_true")
    parser.add_argument("--host")
    parser.add_argument("--openings", type=int, default=0)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if args.races < 1 or args.players < 0 or args.openings < 0:
        parser.error("counts must not be negative, races at least 1")

    rng = random.Random(args.seed)
    os.makedirs(args.dir, exist_ok=True)
    for race in range(1, args.races + 1):
        first = 1 + ((race - 1) * args.players if args.distinct else 0)
        players = [(100000 + n, nick_of(n)) for n in range(first, first + args.players)]
        rng.shuffle(players)
        if args.host:
            players.insert(rng.randint(0, len(players)), (99999, args.host))
        write_page(os.path.join(args.dir, f"{race}.html"), race, players, args.openings, rng)
    print(f"wrote {args.races} races to {args.dir}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
