#!/bin/sh
# After the host has made the results of /games/one: what this turn of
# Zorvik's changes reaches the players with the next results.
cd "/games/root" && zorvik "/games/one" >>"/games/zorvik-one.txt" 2>&1
