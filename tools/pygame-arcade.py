#!/usr/bin/env python3
"""A small 2D arcade game in pygame, the yardstick for what a song in
catgame's window costs: a 540x1080 window, a few dozen sprites falling and
bouncing, a paddle that plays by itself, a score line, the whole screen drawn
every frame, a 60 fps clock.

    python3 tools/pygame-arcade.py [--seconds N] [--sprites N]

Prints "pygame-arcade: T F" (seconds since the start, frames so far) once a
second, flushed, and a last line with the frame rate of the whole run.
"""

import argparse
import math
import random
import sys
import time

import pygame

WIDTH, HEIGHT = 540, 1080


def make_sprite(rng, side):
    """A round food with a rim and a shine, on a transparent square."""
    surface = pygame.Surface((side, side), pygame.SRCALPHA)
    colour = [rng.randrange(80, 256) for _ in range(3)]
    r = side // 2
    pygame.draw.circle(surface, (60, 40, 30), (r, r), r)
    pygame.draw.circle(surface, colour, (r, r), r - 3)
    pygame.draw.circle(surface, (255, 255, 255, 140), (r - r // 3, r - r // 3), r // 4)
    return surface.convert_alpha()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--sprites", type=int, default=40)
    parser.add_argument("--seed", type=int, default=5)
    args = parser.parse_args()

    pygame.init()
    screen = pygame.display.set_mode((WIDTH, HEIGHT))
    pygame.display.set_caption("pygame arcade")
    font = pygame.font.Font(None, 48)
    clock = pygame.time.Clock()
    rng = random.Random(args.seed)

    background = pygame.Surface((WIDTH, HEIGHT)).convert()
    for y in range(0, HEIGHT, 40):
        shade = 200 - y * 80 // HEIGHT
        background.fill((shade, shade // 2 + 60, 120), (0, y, WIDTH, 40))
    paddle = pygame.Surface((140, 28), pygame.SRCALPHA)
    pygame.draw.rect(paddle, (240, 170, 90), paddle.get_rect(), border_radius=14)
    paddle = paddle.convert_alpha()

    sprites = []
    for _ in range(args.sprites):
        image = make_sprite(rng, rng.randrange(36, 72))
        sprites.append({
            "image": image,
            "x": rng.uniform(0, WIDTH - image.get_width()),
            "y": rng.uniform(-HEIGHT, 0),
            "vx": rng.uniform(-90, 90),
            "vy": rng.uniform(180, 420),
        })

    score = 0
    frames = 0
    start = time.monotonic()
    next_report = start + 1
    paddle_x = WIDTH / 2
    running = True
    while running:
        dt = clock.tick(60) / 1000.0
        for event in pygame.event.get():
            if event.type == pygame.QUIT:
                running = False
        now = time.monotonic()
        elapsed = now - start
        # The paddle plays by itself: it follows the lowest food.
        lowest = max(sprites, key=lambda s: s["y"])
        target = lowest["x"] + lowest["image"].get_width() / 2
        paddle_x += max(-600 * dt, min(600 * dt, target - paddle_x))
        paddle_top = HEIGHT - 120
        for s in sprites:
            s["x"] += s["vx"] * dt
            s["y"] += s["vy"] * dt
            w, h = s["image"].get_size()
            if s["x"] < 0 or s["x"] > WIDTH - w:
                s["vx"] = -s["vx"]
                s["x"] = min(max(s["x"], 0), WIDTH - w)
            if s["y"] + h >= paddle_top and abs(s["x"] + w / 2 - paddle_x) < 70 + w / 2:
                score += 1
                s["y"] = -h
            elif s["y"] > HEIGHT:
                s["y"] = -h
                s["x"] = rng.uniform(0, WIDTH - w)

        screen.blit(background, (0, 0))
        for s in sprites:
            screen.blit(s["image"], (round(s["x"]), round(s["y"])))
        screen.blit(paddle, (round(paddle_x - 70), paddle_top))
        wobble = 4 * math.sin(elapsed * 3)
        screen.blit(font.render(f"Score {score}", True, (255, 255, 255)), (24, 24 + wobble))
        pygame.display.flip()
        frames += 1

        if now >= next_report:
            print(f"pygame-arcade: {elapsed:.3f} {frames}", flush=True)
            next_report += 1
        if elapsed >= args.seconds:
            running = False

    elapsed = time.monotonic() - start
    print(f"pygame-arcade: {frames} frames in {elapsed:.2f} s, {frames / elapsed:.2f} fps", flush=True)
    pygame.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
