# bash completion for Velliard and Skellbridge: options, commands, and the
# files each option takes (menu documents, hand-over INI files, XML
# structures, schemes, HTML pages).

_velliard() {
  local cur prev
  _init_completion -s || return
  case $prev in
    --edit) _filedir tws; return ;;
    --ini) _filedir '@(ini|INI)'; return ;;
    --xml) _filedir xml; return ;;
    --kvs) _filedir kvs; return ;;
    --gallery) return ;;
  esac
  $split && return
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--help --version --edit= --gallery= --fix --ini= --generate --xml= --kvs=' -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  _filedir tws
}
complete -F _velliard Velliard

_skellbridge() {
  local cur prev words cword
  _init_completion -s || return
  if ((cword == 1)); then
    COMPREPLY=($(compgen -W 'register unregister insert edit remove help bar --help --version' -- "$cur"))
    return
  fi
  case $prev in
    --module) _filedir so; return ;;
    --designer) _filedir; return ;;
    --web) _filedir -d; return ;;
    -o) _filedir '@(htm|html)'; return ;;
    --active | --view-mode) return ;;
  esac
  $split && return
  local options=
  case ${words[1]} in
    register) options='--module= --designer=' ;;
    unregister) options='--module=' ;;
    insert | edit | remove) options='--web= --active= --view-mode= --yes -o --' ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  case ${words[1]} in
    insert | edit | remove) _filedir '@(htm|html)' ;;
  esac
}
complete -F _skellbridge Skellbridge
