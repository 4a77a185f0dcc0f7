function demo_title(opts, fmt, varargin)
%DEMO_TITLE  Print a demo step's title, numbered when OPTS.step is set.
%   DEMO_TITLE(OPTS, FORMAT, ...) prints a blank line and the title made
%   from FORMAT and the values; the driver NANOMEX_DEMO numbers its steps
%   through OPTS.step, a step run on its own prints the title alone.
if isfield(opts, 'step') && ~isempty(opts.step)
  demo_say(['\n%d. ' fmt '\n'], opts.step, varargin{:});
else
  demo_say(['\n' fmt '\n'], varargin{:});
end
end
