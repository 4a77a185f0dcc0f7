## findings = nanomex_matlab_syntax (text)
##
## The Octave-only constructs in the m-code TEXT that MATLAB would reject
## or read differently: one "line N: what" entry per finding. Comments
## (%, %{ ... %}, and so the %! test blocks that only Octave runs) and the
## contents of single-quoted strings are not looked at. A line that tests
## exist ('OCTAVE_VERSION', ...) is an Octave-only branch and may call
## Octave's functions.
function findings = nanomex_matlab_syntax (text)
  findings = {};
  lines = strsplit (strrep (text, "\r", ""), "\n");
  in_block = false;
  for n = 1:numel (lines)
    raw = lines{n};
    if (regexp (raw, '^\s*%\{\s*$', "once"))
      in_block = true; continue;
    elseif (in_block)
      if (regexp (raw, '^\s*%\}\s*$', "once")), in_block = false; end
      continue;
    end
    if (regexp (raw, '^\s*#', "once"))
      findings{end+1} = sprintf ("line %d: # comment (use %%)", n);
      continue;
    end
    code = strip_strings_and_comment (raw);
    guarded = ! isempty (strfind (raw, "exist ('OCTAVE_VERSION'"))  ...
              || ! isempty (strfind (raw, "exist('OCTAVE_VERSION'"));
    rules = {
      '"',                                   'double-quoted string (use single quotes)'
      '#',                                   '# comment (use %)'
      '!',                                   '! or != (use ~ or ~=)'
      '\+\+|--\s*[;,)]|[-+*/^]=',            'increment or compound assignment'
      '\)\s*\(|\)\s*\{',                     'chained indexing (use a temporary)'
      '\<(endfunction|endif|endwhile|endfor|endswitch|end_try_catch|end_unwind_protect|unwind_protect|unwind_protect_cleanup|endparfor)\>', ...
                                             'Octave block end (use end)'
      '\<(columns|rows)\s*\(',               'columns/rows (use size)'
    };
    if (! guarded)
      rules(end+1, :) = {'(?<![\w.])(printf|puts|fputs|fdisp|fflush|print_usage|confirm_recursive_rmdir)\s*\(', ...
                         'Octave-only function (use fprintf, ...)'};
    end
    for r = 1:rows (rules)
      if (! isempty (regexp (code, rules{r, 1}, "once")))
        findings{end+1} = sprintf ("line %d: %s: %s", n, rules{r, 2}, strtrim (raw));
      end
    end
    % warning's 'local' option (restores the state on return) is Octave's
    if (! guarded && regexp (raw, '\<warning\s*\(.*''local''', "once"))
      findings{end+1} = sprintf ("line %d: warning (..., 'local') (save and restore the state)", n);
    end
    if (regexp (code, '^\s*function\>', "once"))
      args = regexp (code, '\(([^)]*)\)', "tokens", "once");
      if (! isempty (args) && any (args{1} == "="))
        findings{end+1} = sprintf ("line %d: default argument: %s", n, strtrim (raw));
      end
    end
  end
end

## The line without its comment and with every single-quoted string
## emptied (''), so that their contents are not taken for code. A quote
## right after a name, a closing bracket, a dot or another quote is a
## transpose, not a string.
function code = strip_strings_and_comment (s)
  code = "";
  i = 1;
  while (i <= numel (s))
    c = s(i);
    if (c == "%")
      break;
    elseif (c == "'")
      prev = strtrim (code);
      transpose = ! isempty (code) && ! isspace (code(end)) ...
                  && any (code(end) == ["abcdefghijklmnopqrstuvwxyz", ...
                                        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_)]}.'"]);
      if (transpose)
        code(end+1) = c; i++;
        continue;
      end
      j = i + 1;
      while (j <= numel (s))
        if (s(j) == "'" && j < numel (s) && s(j+1) == "'")
          j += 2;
        elseif (s(j) == "'")
          break;
        else
          j++;
        end
      end
      code = [code "''"];
      i = j + 1;
    elseif (c == '"')
      code(end+1) = c;            # reported by the caller
      i++;
    else
      code(end+1) = c;
      i++;
    end
  end
end
