@echo off
rem Zorvik's part of a turn of one game, for a line of the host's
rem AUXHOST1.INI or its PCONTROL section:
rem     ZRVTURN.BAT GAME-DIRECTORY ROOT-DIRECTORY
rem The turn runs in the root directory, so that a game without a
rem HULLSPEC.DAT of its own uses the one there, and never where the host
rem happened to start this.
if "%~2"=="" goto usage
rem A clear error level first: CD leaves it as it was when it succeeds.
ver >nul
cd /d "%~2"
if errorlevel 1 goto noroot
"%~dp0zorvik.exe" "%~1"
exit /b 0
:noroot
echo ZRVTURN.BAT: no root directory %2; the turn did not run 1>&2
exit /b 1
:usage
echo usage: ZRVTURN.BAT GAME-DIRECTORY ROOT-DIRECTORY 1>&2
exit /b 2
