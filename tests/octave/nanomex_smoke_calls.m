% Quick, checked calls of every module, by name, from the registry of valid
% calls (tests/calls.def): used to see that a build or an installed package
% works. calls.(module) () makes every registered call of that module, with
% the arrays it writes created fresh, and runs the call's checks; it raises
% an error if a module does not give the known result. registry is the
% registry itself: a struct array with fields module, nlhs, writes (the
% positions of the arguments written), args (a cell of Octave expressions)
% and checks.
function [calls, registry] = nanomex_smoke_calls ()
  calls = struct ();
  registry = registered_calls ();
  for c = registry
    if (! isfield (calls, c.module))
      calls.(c.module) = @() run_calls (registered_calls (c.module));
    end
  end
end

% The registry's entries (of one module, when named) as a struct array with
% fields module, nlhs, writes, args (cell of expressions) and checks.
function c = registered_calls (module)
  here = fileparts (mfilename ("fullpath"));
  text = fileread (fullfile (fileparts (here), "calls.def"));
  tok = regexp (text, '^NANOMEX_CALL\((\w+), (\d+), "([^"]*)", "([^"]*)", "([^"]*)"\)\s*$', ...
                "tokens", "lineanchors");
  c = struct ("module", {}, "nlhs", {}, "writes", {}, "args", {}, "checks", {});
  for k = 1:numel (tok)
    t = tok{k};
    if (nargin > 0 && ! strcmp (t{1}, module))
      continue;
    end
    c(end+1) = struct ("module", t{1}, "nlhs", str2double (t{2}), ...
                       "writes", str2num (t{3}), "args", {strtrim(strsplit (t{4}, "|"))}, ...
                       "checks", t{5});
  end
end

function run_calls (list)
  for c = list
    check_call (c, str2func (c.module));
  end
end

function check_call (c, fn)
  arg = cellfun (@eval, c.args, "UniformOutput", false);
  for k = c.writes
    arg{k} = zeros (size (arg{k})) + arg{k};   % written in place: fresh storage
  end
  out = cell (1, c.nlhs);
  if (c.nlhs > 0)
    console = evalc ("[out{:}] = fn (arg{:});");
  else
    console = evalc ("fn (arg{:});");
  end
  eval ([c.checks ";"]);
end
