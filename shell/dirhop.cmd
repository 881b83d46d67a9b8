@echo off
rem z and y: change to the directory that the abbreviations name, e.g.  z ab gh
rem This one file is installed as z.cmd and as y.cmd, beside z_subprg.exe.
rem
rem The drives searched, in order: z searches those in DIRHOP_Z_DRIVES, y those in DIRHOP_Y_DRIVES,
rem for example  set DIRHOP_Z_DRIVES=d: c:  in the environment. Without them both search c:
rem alone; to change that default, edit the two "set dirhop_drives=c:" below.
rem
rem The arguments and the result are data. The interpreter's own echo of a REM line, which
rem nothing parses, writes the arguments to a scratch file; z_subprg.exe takes them from that line
rem (DIRHOP_ARGUMENT_LINE) and writes the bare path to a second scratch file, which only the
rem "cd /d" below reads, from a FOR variable and with delayed expansion off.
rem
rem The program remembers the directory it answers (DIRHOP_MEMORY=1, unless set otherwise; 0 turns
rem the memory off), in %LOCALAPPDATA%\dirhop\memory, and asks that memory first next time.
setlocal EnableExtensions DisableDelayedExpansion
if /i "%~n0"=="y" (
  set "dirhop_drives=%DIRHOP_Y_DRIVES%"
  if not defined DIRHOP_Y_DRIVES set "dirhop_drives=c:"
) else (
  set "dirhop_drives=%DIRHOP_Z_DRIVES%"
  if not defined DIRHOP_Z_DRIVES set "dirhop_drives=c:"
)
set "DIRHOP_OUTPUT=path"
set "DIRHOP_MATCHES="
if not defined DIRHOP_MEMORY set "DIRHOP_MEMORY=1"
set "dirhop_exe=%~dp0z_subprg.exe"
set "dirhop_found="
set "dirhop_scratch=%TEMP%"
if not defined dirhop_scratch set "dirhop_scratch=%TMP%"
set "dirhop_scratch=%dirhop_scratch%\dirhop-%RANDOM%-%RANDOM%"
set "DIRHOP_ARGUMENT_LINE="

rem With echo on, the interpreter shows the REM line as it is after %* was put in, and a REM
rem line is never split at & | < > or ")". The prompt is one known character before it.
set "prompt=-"
(
  for %%a in (1) do (
    echo on
    rem * #%*#
    @echo off
  )
) >"%dirhop_scratch%.arg"
for /f "usebackq delims=" %%l in ("%dirhop_scratch%.arg") do set "DIRHOP_ARGUMENT_LINE=%%l"
del "%dirhop_scratch%.arg" 2>nul
if not defined DIRHOP_ARGUMENT_LINE goto unechoed
>"%dirhop_scratch%.out" "%dirhop_exe%" %dirhop_drives%
goto enter

rem An interpreter that does not show REM lines in a redirection (wine's): the arguments go on
rem the program's line as the interpreter passed them in, where an & | < > or ^ that was typed
rem with a caret before it, outside double quotes, would be read again (wine's also reads the
rem text of %* again for variables, and drops a %: nothing may follow %* on the line). The manual says to type those characters
rem between double quotes.
:unechoed
>"%dirhop_scratch%.out" "%dirhop_exe%" %dirhop_drives% %*

:enter
for /f "usebackq delims=" %%d in ("%dirhop_scratch%.out") do cd /d "%%d" && set "dirhop_found=1"
del "%dirhop_scratch%.out" 2>nul
if not defined dirhop_found (
  endlocal
  exit /b 1
)
rem ENDLOCAL goes back to the directory we started in; the directory stack outlives it.
pushd .
endlocal
popd
exit /b 0
