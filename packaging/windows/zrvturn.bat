@echo off
rem Zorvik's part of a turn of one game, for a line of the host's
rem AUXHOST1.INI or its PCONTROL section:
rem     ZRVTURN.BAT GAME-DIRECTORY ROOT-DIRECTORY
rem The turn runs in the root directory, so that a game without a
rem HULLSPEC.DAT of its own uses the one there.
if "%~2"=="" goto usage
cd /d "%~2" || exit /b 1
"%~dp0zorvik.exe" "%~1"
exit /b 0
:usage
echo usage: ZRVTURN.BAT GAME-DIRECTORY ROOT-DIRECTORY 1>&2
exit /b 2
