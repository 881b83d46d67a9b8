@echo off
rem z and y: change to the directory that the abbreviations name, e.g.  z ab gh
rem This one file is installed as z.cmd and as y.cmd, beside z_subprg.exe.
rem
rem The drives searched, in order: z searches those in DIRHOP_Z_DRIVES, y those in DIRHOP_Y_DRIVES,
rem for example  set DIRHOP_Z_DRIVES=d: c:  in the environment. Without them both search c:
rem alone; to change that default, edit the two "set dirhop_drives=c:" below.
rem
rem The result is taken as data and never run: z_subprg.exe writes the bare path, which only the
rem "cd /d" below reads, from a FOR variable and with delayed expansion off, so that no character
rem of a directory name is acted on.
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
set "dirhop_exe=%~dp0z_subprg.exe"
set "dirhop_found="
rem "call" keeps the quotes around the program's path, which may hold "&" or ")".
for /f "delims=" %%d in ('call "%dirhop_exe%" %dirhop_drives% %*') do cd /d "%%d" && set "dirhop_found=1"
if not defined dirhop_found (
  endlocal
  exit /b 1
)
rem ENDLOCAL goes back to the directory we started in; the directory stack outlives it.
pushd .
endlocal
popd
exit /b 0
