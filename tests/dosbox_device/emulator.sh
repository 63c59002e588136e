# What the device's tests need to know of the emulator they run, sourced with EMULATOR set:
# dosbox (DOSBox 0.74-3, the default) or dosbox-x (DOSBox-X). Sets:
#   emulator_args   the arguments that start it without a console, menu or logo
#   emulator_config the config lines of its own, after the ones the test writes
#   screenshot_key  the key that saves a screenshot (xdotool's name)
#   build_script    the script that builds the device
case "${EMULATOR:-dosbox}" in
  dosbox)
    emulator_args=(-noconsole)
    emulator_config=""
    screenshot_key=ctrl+F5
    build_script=scripts/build-dosbox
    ;;
  dosbox-x)
    emulator_args=(-nogui -nomenu -fastlaunch)
    emulator_config='[sdl]\nshowmenu=false\n[dosbox]\nfastbioslogo=true\nstartbanner=false\n'
    screenshot_key="F12+p"
    build_script=scripts/build-dosbox-x
    ;;
  *)
    echo "EMULATOR=$EMULATOR: dosbox or dosbox-x" >&2
    exit 2
    ;;
esac
