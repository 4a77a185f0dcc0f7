% Quick, checked calls of every module, by name, from the registry of valid
% calls (tests/calls.h, compiled into nanomex_registry, which must be on the
% path): used to see that a build or an installed package works.
% calls.(module) () makes every registered call of that module, with the
% arrays it writes created fresh, and runs the call's checks; it raises an
% error if a module does not give the known result. registry is the registry
% itself: a struct array with fields module, nlhs, writes (the positions of
% the arguments written), args (a cell of the arrays) and index (the call's
% place in the registry, which its checks go by).
function [calls, registry] = nanomex_smoke_calls ()
  if (exist ("nanomex_registry") != 3)
    error ("nanomex:smoke:noRegistry", ...
           "nanomex_smoke_calls: nanomex_registry is not on the path (it is built into the build folder's octave-tests/)");
  end
  registry = nanomex_registry ();
  [registry.index] = deal (num2cell (1:numel (registry)){:});
  calls = struct ();
  for c = registry
    if (! isfield (calls, c.module))
      calls.(c.module) = @() run_calls (registry(strcmp ({registry.module}, c.module)));
    end
  end
end

function run_calls (list)
  for c = list
    check_call (c, str2func (c.module));
  end
end

function check_call (c, fn)
  arg = c.args;
  for k = c.writes
    arg{k} = zeros (size (arg{k}), class (arg{k})) + arg{k};   % written in place: fresh storage
  end
  out = cell (1, c.nlhs);
  if (c.nlhs > 0)
    console = evalc ("[out{:}] = fn (arg{:});");
  else
    console = evalc ("fn (arg{:});");
  end
  wrong = nanomex_registry (c.index, out, arg, console);
  if (! isempty (wrong))
    error ("nanomex:smoke:check", "%s, registered call %d: %s", c.module, c.index, strjoin (wrong, "; "));
  end
end
